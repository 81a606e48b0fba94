; install.nsi - what the NSIS installer of a conduit or a driver does around its own work,
; calling TDAPI.dll through the System plug-in: find out whether the Tandrel sync manager runs,
; stop it, switch on the USB transport while it is stopped, and start it again only if it was
; running before, checking every result.
;
;   makensis install.nsi                         TDAPI.dll from ..\..\bin (the SDK's own)
;   makensis -DTDAPI_SDK=C:\sdk\@TDAPI_PACKAGE_FILE_NAME@ -DOUTFILE=my-setup.exe install.nsi
;   makensis -DTDAPI_TARGET=@TDAPI_NSIS_TARGET@ ...     an installer for this SDK's @TDAPI_BITS@-bit TDAPI.dll
;
; The installer's exit codes (NSIS itself gives 1 when the user cancels, 2 when a script
; aborts):
;   0   done: USB is on; the manager runs again if it ran before, and stays stopped if not
;   10  no sync manager is installed (no program path is stored): nothing was changed
;   11  the sync manager did not quit (it refused, or it was still there after about 6 s):
;       nothing was changed
;   12  the USB transport could not be switched on; the manager was started again if it ran
;       before
;   13  USB is on, but the sync manager could not be started again
;
; Each call to the manager blocks the installer's thread until the manager answers, without a
; time limit (NSIS runs the sections on a thread of their own, so its window still repaints).
; An installer that must not wait for a hung manager runs tdctl.exe with --timeout through
; nsExec instead.

; An installer loads only the TDAPI.dll of its word size: NSIS's default makes 32-bit ones,
; Target amd64-unicode 64-bit ones.
!ifdef TDAPI_TARGET
  Target ${TDAPI_TARGET}
!else
  Unicode true
!endif
RequestExecutionLevel user
Name "TDAPI example installer"
!ifndef TDAPI_SDK
  !define TDAPI_SDK "..\.."
!endif
!ifndef OUTFILE
  !define OUTFILE "tdapi-example-setup.exe"
!endif
OutFile "${OUTFILE}"

!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "tdapi.nsh"

; The DLL by its full path, where the installer unpacks it.
!define TDAPI "$PLUGINSDIR\TDAPI.dll"

Var WasRunning
Var ManagerPath

; Ends the installer with an exit code and a message (shown only when it runs with a window).
; Its call of TdGetApiVersion carries ?u: the last call frees the DLL, so that $PLUGINSDIR can
; be deleted when the installer ends.
!macro TdApiQuit CODE TEXT
  System::Call '${TDAPI}${TdGetApiVersion}(.r9) .r9 ?u'
  DetailPrint "${TEXT}"
  MessageBox MB_OK|MB_ICONINFORMATION "${TEXT}" /SD IDOK
  SetOutPath $TEMP
  SetErrorLevel ${CODE}
  Quit
!macroend

Section
  InitPluginsDir
  SetOutPath $PLUGINSDIR
  File "${TDAPI_SDK}\bin\TDAPI.dll"

  ; The manager's program path, read by the library's rule: per user, else machine-wide.
  ReadRegStr $ManagerPath HKCU "${TD_PATH_KEY_USER}" "${TD_PATH_VALUE}"
  ${If} $ManagerPath == ""
    SetRegView 32
    ReadRegStr $ManagerPath HKLM "${TD_PATH_KEY_MACHINE}" "${TD_PATH_VALUE}"
    SetRegView default
  ${EndIf}

  System::Call '${TDAPI}${TdCheckApiStatus}() .r0'
  ${If} $0 = ${TDERR_NOT_RUNNING}
    StrCpy $WasRunning 0
    ${If} $ManagerPath == ""
      !insertmacro TdApiQuit 10 "No sync manager is installed: no program path is stored."
    ${EndIf}
  ${Else}
    StrCpy $WasRunning 1
    DetailPrint "Stopping the sync manager..."
    System::Call '${TDAPI}${TdSetAppStatus}(${TD_APP_STOP}, 0) .r0'
    ${If} $0 <> ${TD_OK}
      IntFmt $1 "0x%08X" $0
      !insertmacro TdApiQuit 11 "The sync manager did not quit ($1). Close it and run the installer again."
    ${EndIf}
  ${EndIf}

  ; ... the installer's own work goes here, while the manager is stopped ...

  DetailPrint "Switching on the USB transport..."
  System::Call '${TDAPI}${TdSetCommStatus}(${TD_COMM_USB}, ${TD_COMM_ON}) .r0'
  StrCpy $2 $0

  ${If} $WasRunning = 1
    ; The manager keeps the current folder it is started in: its own folder, not $PLUGINSDIR,
    ; which is deleted when the installer ends.
    ${GetParent} $ManagerPath $1
    ${If} $1 != ""
      SetOutPath $1
    ${Else}
      SetOutPath $TEMP
    ${EndIf}
    DetailPrint "Starting the sync manager again..."
    System::Call '${TDAPI}${TdSetAppStatus}(${TD_APP_START}, 0) .r0'
    ${If} $0 <> ${TD_OK}
    ${AndIf} $2 = ${TD_OK}
      IntFmt $1 "0x%08X" $0
      !insertmacro TdApiQuit 13 "The sync manager could not be started again ($1). Start it by hand."
    ${EndIf}
  ${EndIf}

  ${If} $2 <> ${TD_OK}
    IntFmt $1 "0x%08X" $2
    !insertmacro TdApiQuit 12 "The USB transport could not be switched on ($1)."
  ${EndIf}
  !insertmacro TdApiQuit 0 "Done."
SectionEnd
