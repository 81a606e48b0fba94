@echo off
rem install.bat - what the installer of a conduit or a driver does around its work: find out
rem whether the Tandrel sync manager is installed and running, stop it if it runs, switch on
rem the USB transport while it is stopped, and start it again only if it was running before.
rem Every tdctl call is bounded in time, so a hung manager cannot hang the installer.
rem
rem   install.bat              uses tdctl.exe next to this script, else the SDK's own (bin\
rem                            beside this examples\ folder), else the one on the PATH; set
rem                            TDCTL to the full path of another one
rem   set TDCTL_OPTIONS=...    options put after the script's own before each tdctl command:
rem                            --timeout=SECONDS there replaces every time limit below
rem
rem Time limits (tdctl --timeout): 20 s for each question and for the switch (shorter than the
rem library's own limit of 30 s for a manager that takes no messages, so that a hung manager
rem always ends in the script's bound), 30 s more for a manager that is still closing after the
rem stop, 150 s for the start (the library itself waits up to about 120 s for the manager's
rem window).
rem
rem Exit codes, one for each outcome:
rem   0  done: USB is on; the manager runs again if it ran before, and stays stopped if not
rem   1  no sync manager is installed (no program path is stored): nothing was changed
rem   2  the sync manager does not answer (it is hung): nothing was changed, except what the
rem      unanswered request may still do inside the manager
rem   3  the sync manager did not quit (it refused at once, or it was still there after the
rem      wait for a manager that is still closing): nothing was changed
rem   4  the USB transport could not be switched on; the manager was started again if it ran
rem      before (a failure of that start is reported as well)
rem   5  USB is on, but the sync manager could not be started again
rem   6  the sync manager runs, but its stored program path is unusable, so it could not be
rem      started again: it was left running and nothing was changed
rem   9  tdctl failed in a way this script does not know (not found, or another exit code)
rem
rem tdctl's exit codes used here: 0 success; 3 not confirmed; 4 setting write failed; 6 stop
rem failed; 7 path read failed; 8 launch failed; 12 time limit reached; 13 (status) something
rem stands in the way of a start. Its kv keys: window, problem, diagnosis, timeout (status);
rem outcome (stop). tdctl.exe is a @TDAPI_BITS@-bit program next to the @TDAPI_BITS@-bit TDAPI.dll.
setlocal
if not defined TDCTL if exist "%~dp0tdctl.exe" set "TDCTL=%~dp0tdctl.exe"
if not defined TDCTL if exist "%~dp0..\bin\tdctl.exe" set "TDCTL=%~dp0..\bin\tdctl.exe"
if not defined TDCTL set "TDCTL=tdctl.exe"
set "ASK=--timeout=20"
set "CLOSE=--timeout=30"
set "START=--timeout=150"
rem tdctl takes --timeout once: one in TDCTL_OPTIONS replaces the script's own.
if defined TDCTL_OPTIONS if not "%TDCTL_OPTIONS:--timeout=%"=="%TDCTL_OPTIONS%" (
  set "ASK="
  set "CLOSE="
  set "START="
)

rem 1. Ask first.
set "TD_window=0"
set "TD_problem="
set "TD_timeout="
call :tdctl_kv %ASK% %TDCTL_OPTIONS% status
if %STEP% equ 12 goto hung
if %STEP% neq 0 if %STEP% neq 13 goto unexpected
set "WAS_RUNNING=%TD_window%"
if %STEP% equ 13 if "%WAS_RUNNING%"=="1" goto path_unusable
if %STEP% equ 13 if "%TD_problem%"=="no_path" goto not_installed

rem 2. Stop a running manager. Exit 6 comes from a manager that refused at once (outcome
rem refused) and from one that was still closing when the library's wait of about 6 s ended
rem (still_closing): give a slow manager time to go before blaming the user.
if not "%WAS_RUNNING%"=="1" goto switch
echo Stopping the sync manager...
set "TD_outcome="
call :tdctl_kv %ASK% %TDCTL_OPTIONS% stop
if %STEP% equ 0 goto switch
if %STEP% equ 12 goto hung
if %STEP% neq 6 goto unexpected
if "%TD_outcome%"=="refused" goto refused
echo The sync manager is still closing; waiting for it...
"%TDCTL%" %CLOSE% %TDCTL_OPTIONS% wait stopped --quiet
set STEP=%errorlevel%
if %STEP% equ 0 goto switch
if %STEP% equ 12 goto stayed
goto unexpected

:switch
rem ... the installer's own work goes here, while the manager is stopped ...
echo Switching on the USB transport...
"%TDCTL%" %ASK% %TDCTL_OPTIONS% comm usb on
set STEP=%errorlevel%
set RESULT=0
set "USB_FAILURE="
if %STEP% equ 3 set "USB_FAILURE=The USB setting was written but does not read back as on."
if %STEP% equ 4 set "USB_FAILURE=The USB setting cannot be written. Check the user's rights in the registry."
if defined USB_FAILURE set RESULT=4
if %STEP% neq 0 if %RESULT% equ 0 goto unexpected

rem 3. Start the manager again, only if it was running before.
if not "%WAS_RUNNING%"=="1" goto finish
echo Starting the sync manager again...
"%TDCTL%" %START% %TDCTL_OPTIONS% start
set STEP=%errorlevel%
if %STEP% equ 0 goto finish
if %STEP% equ 7 echo The sync manager's program path cannot be read. Reinstall the sync manager.
if %STEP% equ 8 echo The sync manager could not be started again. Start it by hand.
if %STEP% equ 12 echo The sync manager did not come up within the time limit; it may still appear.
if %STEP% neq 7 if %STEP% neq 8 if %STEP% neq 12 goto unexpected
if %RESULT% equ 0 set RESULT=5

:finish
if defined USB_FAILURE echo %USB_FAILURE%
if %RESULT% equ 0 echo Done.
exit /b %RESULT%

:not_installed
echo No sync manager is installed: no program path is stored for this user or this machine.
exit /b 1

:hung
echo The sync manager does not answer within %TD_timeout% s. Close it, or end it in Task Manager, and run the installer again.
exit /b 2

:refused
echo The sync manager refused to quit. Close it and run the installer again.
exit /b 3

:stayed
echo The sync manager did not close in time. Close it and run the installer again.
exit /b 3

:path_unusable
rem Expanded late, so that no character of a stored path is taken for part of a command.
setlocal EnableDelayedExpansion
echo The sync manager runs, but it could not be started again: !TD_diagnosis!. It was left running; reinstall the sync manager.
exit /b 6

:unexpected
echo tdctl ("%TDCTL%") failed with exit code %STEP%.
exit /b 9

:tdctl_kv
rem Runs tdctl with these arguments and --format=kv; its exit code goes to STEP, and each of its
rem key=value lines becomes a variable TD_<key>.
set "REPORT=%TEMP%\tdapi-install-%RANDOM%%RANDOM%.txt"
"%TDCTL%" %* --format=kv >"%REPORT%" 2>&1
set STEP=%errorlevel%
for /f "usebackq tokens=1,* delims==" %%A in ("%REPORT%") do set "TD_%%A=%%B"
del "%REPORT%" >nul 2>&1
exit /b %STEP%
