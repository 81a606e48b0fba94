@echo off
rem install.bat - what an installer of a conduit or a driver does around its work: stop the
rem Tandrel sync manager, switch on the USB transport while the manager is stopped, and start
rem the manager again, checking the exit code of every tdctl command.
rem
rem   install.bat            uses tdctl.exe from the PATH, or the one that TDCTL names
rem   set TDCTL_OPTIONS=...  options put before each command, for example --timeout=60, which
rem                          makes tdctl give up with exit code 12 on a manager that does not
rem                          answer (the request may still be in progress inside the manager)
rem
rem Exit code 0 when all went well; otherwise the exit code of the tdctl command that failed.
rem tdctl's exit codes: 0 success; 1 to 10 the TDERR_ codes by their low number (1 not
rem running, 3 not confirmed, 4 setting write, 6 stop failed, 7 path read, 8 launch failed);
rem 12 time-out; 64 bad command line.
rem
rem tdctl.exe is a 32-bit program next to the 32-bit TDAPI.dll. A manager that this script
rem starts inherits the script's console and handles, so run the script with its output going
rem to the console, a file or NUL, not into a pipe that somebody reads to the end.
setlocal
if not defined TDCTL set TDCTL=tdctl.exe

echo Stopping the sync manager...
"%TDCTL%" %TDCTL_OPTIONS% stop
set STEP=%errorlevel%
if %STEP% equ 6 (
  echo The sync manager refused to quit. Close it and run the installer again.
  exit /b %STEP%
)
if %STEP% neq 0 goto failed

rem ... the installer's own work goes here, while the manager is stopped ...

echo Switching on the USB transport...
"%TDCTL%" %TDCTL_OPTIONS% comm usb on
set STEP=%errorlevel%
if %STEP% equ 4 (
  echo The USB setting cannot be written. Check the user's registry permissions.
  exit /b %STEP%
)
if %STEP% neq 0 goto failed

echo Starting the sync manager again...
"%TDCTL%" %TDCTL_OPTIONS% start
set STEP=%errorlevel%
if %STEP% equ 7 (
  echo The sync manager's program path cannot be read. Reinstall the sync manager.
  exit /b %STEP%
)
if %STEP% equ 8 (
  echo The sync manager could not be started. Start it by hand.
  exit /b %STEP%
)
if %STEP% neq 0 goto failed

echo Done.
exit /b 0

:failed
echo tdctl failed with exit code %STEP%.
exit /b %STEP%
