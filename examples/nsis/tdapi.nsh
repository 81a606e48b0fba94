; tdapi.nsh - TDAPI.dll for NSIS installers: the twelve functions as prototypes of the System
; plug-in, the result codes and the other numbers of tdapi.h, and the manager's path keys.
;
; A prototype is the part of a System::Call line that follows the DLL's full path: the
; function's name, the types of its arguments and its result. A call appends the values and
; where the result goes ($0 here), and ?u on the installer's last call:
;
;   !include "tdapi.nsh"
;   System::Call '$PLUGINSDIR\TDAPI.dll${TdSetAppStatus}(${TD_APP_STOP}, 0) .r0'
;   System::Call '$PLUGINSDIR\TDAPI.dll${TdGetCommStatus}(${TD_COMM_USB}, .r1) .r0 ?u'
;
; - Name the DLL by its full path: LoadLibrary would otherwise search the installer's folder,
;   the system folders and the PATH, and may load another TDAPI.dll or none.
; - ?u frees the DLL after the call. Without it the plug-in keeps TDAPI.dll loaded until the
;   installer ends, and the folder it lies in ($PLUGINSDIR) cannot be deleted then.
; - The System plug-in calls with stdcall unless told ?c; TDAPI.dll's functions are stdcall, so
;   never add ?c. The plug-in repairs the stack after every call, so a wrong convention would
;   go unnoticed.
; - An installer loads only the TDAPI.dll of its word size: NSIS makes 32-bit installers
;   (Target x86-unicode, the default), and 64-bit ones with Target amd64-unicode; this SDK's
;   TDAPI.dll is the @TDAPI_BITS@-bit one (Target @TDAPI_NSIS_TARGET@).
; - Every function that talks to the manager blocks until it answers, without a time limit; a
;   start blocks for up to about 120 s. A started manager inherits the installer's current
;   folder, which SetOutPath sets: set it to a folder that stays (the manager's own) first.
;
; Results and 32-bit arguments are numbers ("i"); out-parameters are pointers to one ("*i"),
; whose value after the call goes where the call says (.r1: into $1). A result is a signed
; decimal number in NSIS: IntFmt $1 "0x%08X" $0 shows it as tdapi.h writes it.

!ifndef TDAPI_NSH
!define TDAPI_NSH

; The functions, in the order of their ordinals (2, 100 to 109, 1110).
!define TdGetApiVersion      "::TdGetApiVersion(*i) i"
!define TdGetSyncStatus      "::TdGetSyncStatus(*i) i"
!define TdCheckApiStatus     "::TdCheckApiStatus() i"
!define TdDisplayCustomDlg   "::TdDisplayCustomDlg() i"
!define TdDisplaySetupDlg    "::TdDisplaySetupDlg() i"
!define TdDisplayLog         "::TdDisplayLog(i) i"
!define TdResetComm          "::TdResetComm() i"
!define TdSetCommStatus      "::TdSetCommStatus(i, i) i"
!define TdGetCommStatus      "::TdGetCommStatus(i, *i) i"
!define TdRefreshConduitInfo "::TdRefreshConduitInfo() i"
!define TdSetAppStatus       "::TdSetAppStatus(i, i) i"
!define TdDisplayFileLink    "::TdDisplayFileLink(i) i"

; Result codes (decimal, as the plug-in returns them).
!define TD_OK                 0
!define TDERR_NOT_RUNNING     268435457   ; 0x10000001
!define TDERR_BAD_TYPE        268435458   ; 0x10000002
!define TDERR_NOT_CONFIRMED   268435459   ; 0x10000003
!define TDERR_SETTING_WRITE   268435460   ; 0x10000004
!define TDERR_BAD_APP_STATUS  268435461   ; 0x10000005
!define TDERR_STOP_FAILED     268435462   ; 0x10000006
!define TDERR_PATH_READ       268435463   ; 0x10000007
!define TDERR_LAUNCH_FAILED   268435464   ; 0x10000008
!define TDERR_BAD_COMM_STATUS 268435465   ; 0x10000009
!define TDERR_NULL_POINTER    268435466   ; 0x1000000A

!define TD_API_VERSION        65538       ; 0x00010002, interface 1.2
!define TD_HANG_LIMIT_MS      30000       ; ms a call waits for a manager that takes no messages

; Transports and their states.
!define TD_COMM_LOCAL    0
!define TD_COMM_MODEM    1
!define TD_COMM_NETWORK  2
!define TD_COMM_INFRARED 3
!define TD_COMM_USB      4
!define TD_COMM_OFF      0
!define TD_COMM_ON       1

; Requests and launch flags of TdSetAppStatus.
!define TD_APP_STOP    0
!define TD_APP_START   1
!define TD_APP_RESTART 2
!define TD_LAUNCH_R    0x00000001
!define TD_LAUNCH_D    0x00000002
!define TD_LAUNCH_V    0x00000010
!define TD_LAUNCH_L1   0x00000100
!define TD_LAUNCH_L2   0x00000200
!define TD_LAUNCH_IC   0x00001000
!define TD_LAUNCH_C    0x00010000

; Where the manager's program path is stored: per user first, else machine-wide in the 32-bit
; view of HKLM\Software (SetRegView 32 before reading it).
!define TD_PATH_KEY_USER    "Software\Elmstead Labs\Orvin Vozuzed\Core"
!define TD_PATH_KEY_MACHINE "Software\Corvantide\Vozuzed\Core"
!define TD_PATH_VALUE       "TandrelPath"

!endif
