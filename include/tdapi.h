/*
 * tdapi.h - application interface of the Tandrel desktop synchronisation manager (TDAPI.dll).
 *
 * Every function returns a 32-bit result code: TD_OK (0) on success, or one of the TDERR_
 * codes below, all of which have bit 28 set. No function shows anything to the user.
 * Functions may be called from any thread; those that stop or start the manager block the
 * calling thread for up to about 6 s (stop) and 120 s (start).
 *
 * Usable from C and C++. Link with the import library (libtdapi.dll.a for MinGW, TDAPI.lib for
 * the Microsoft linker), or load TDAPI.dll and resolve the functions by name or by the ordinals
 * listed below. Define TDAPI_STATIC when linking the library's code statically.
 */
#ifndef TDAPI_H
#define TDAPI_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(TDAPI_STATIC) || defined(TDAPI_BUILD)
#define TDAPI_IMPORT
#else
#define TDAPI_IMPORT __declspec(dllimport)
#endif

/* A result code; 32 bits on every target. */
typedef DWORD TDRESULT;

/* Result codes. */
#define TD_OK                   0x00000000UL /* success */
#define TDERR_NOT_RUNNING       0x10000001UL /* the sync manager's window does not exist */
#define TDERR_BAD_TYPE          0x10000002UL /* the transport type is outside 0 to 4 */
#define TDERR_NOT_CONFIRMED     0x10000003UL /* the manager did not acknowledge, or a setting read back differs */
#define TDERR_SETTING_WRITE     0x10000004UL /* writing a setting to the registry failed */
#define TDERR_BAD_APP_STATUS    0x10000005UL /* the application-status request is outside 0 to 2 */
#define TDERR_STOP_FAILED       0x10000006UL /* the manager refused to quit or its window did not go away in time */
#define TDERR_PATH_READ         0x10000007UL /* reading the manager's executable path from the registry failed */
#define TDERR_LAUNCH_FAILED     0x10000008UL /* creating the manager process failed, or its window did not appear in time */
#define TDERR_BAD_COMM_STATUS   0x10000009UL /* the transport status is neither 0 nor 1 */
#define TDERR_NULL_POINTER      0x1000000AUL /* a pointer for a result is null */

/* The value TdGetApiVersion stores: major version in the high 16 bits, minor in the low. */
#define TD_API_VERSION          0x00010002UL

/* Transport types for TdSetCommStatus and TdGetCommStatus. */
#define TD_COMM_LOCAL           0UL /* local cable */
#define TD_COMM_MODEM           1UL
#define TD_COMM_NETWORK         2UL
#define TD_COMM_INFRARED        3UL
#define TD_COMM_USB             4UL

/* Transport status for TdSetCommStatus. */
#define TD_COMM_OFF             0UL
#define TD_COMM_ON              1UL

/* Requests for TdSetAppStatus. */
#define TD_APP_STOP             0UL
#define TD_APP_START            1UL
#define TD_APP_RESTART          2UL

/* Launch flags for TdSetAppStatus: each adds one switch to the manager's command line. */
#define TD_LAUNCH_R             0x00000001UL /* " -r", only without TD_LAUNCH_D */
#define TD_LAUNCH_D             0x00000002UL /* " -d" */
#define TD_LAUNCH_V             0x00000010UL /* " -v" */
#define TD_LAUNCH_L1            0x00000100UL /* " -l1" */
#define TD_LAUNCH_L2            0x00000200UL /* " -l2" */
#define TD_LAUNCH_IC            0x00001000UL /* " -ic" */
#define TD_LAUNCH_C             0x00010000UL /* " -c" */

/* Export ordinals, for callers that resolve the functions with GetProcAddress by ordinal. */
#define TD_ORDINAL_GetApiVersion        2
#define TD_ORDINAL_GetSyncStatus        100
#define TD_ORDINAL_CheckApiStatus       101
#define TD_ORDINAL_DisplayCustomDlg     102
#define TD_ORDINAL_DisplaySetupDlg      103
#define TD_ORDINAL_DisplayLog           104
#define TD_ORDINAL_ResetComm            105
#define TD_ORDINAL_SetCommStatus        106
#define TD_ORDINAL_GetCommStatus        107
#define TD_ORDINAL_RefreshConduitInfo   108
#define TD_ORDINAL_SetAppStatus         109
#define TD_ORDINAL_DisplayFileLink      1110

/* Stores TD_API_VERSION in *version. Works whether or not the manager runs. */
TDAPI_IMPORT TDRESULT WINAPI TdGetApiVersion(DWORD *version);

/* Stores 1 in *status while a synchronisation is in progress, else 0. */
TDAPI_IMPORT TDRESULT WINAPI TdGetSyncStatus(DWORD *status);

/* TD_OK when the running manager serves this interface, else TDERR_NOT_CONFIRMED. */
TDAPI_IMPORT TDRESULT WINAPI TdCheckApiStatus(void);

/* Ask the running manager to show its custom or set-up dialog. */
TDAPI_IMPORT TDRESULT WINAPI TdDisplayCustomDlg(void);
TDAPI_IMPORT TDRESULT WINAPI TdDisplaySetupDlg(void);

/* Ask the running manager to show its log; value is handed to it unchanged. */
TDAPI_IMPORT TDRESULT WINAPI TdDisplayLog(DWORD value);

/* Ask the running manager to reset its communications (take up changed transport settings). */
TDAPI_IMPORT TDRESULT WINAPI TdResetComm(void);

/* Switch transport type (TD_COMM_LOCAL..TD_COMM_USB) on (1) or off (0), confirmed by reading it back. */
TDAPI_IMPORT TDRESULT WINAPI TdSetCommStatus(DWORD type, DWORD status);

/* Store the stored status of transport type in *status (its default when nothing is stored). */
TDAPI_IMPORT TDRESULT WINAPI TdGetCommStatus(DWORD type, DWORD *status);

/* Ask the running manager to refresh its plug-in (conduit) information. Returns the manager's
 * own reply when it runs, which a caller cannot tell from a result code of the same value. */
TDAPI_IMPORT TDRESULT WINAPI TdRefreshConduitInfo(void);

/* Stop (TD_APP_STOP), start (TD_APP_START) or restart (TD_APP_RESTART) the manager; flags
 * (TD_LAUNCH_*) choose the switches of a manager that this call starts. */
TDAPI_IMPORT TDRESULT WINAPI TdSetAppStatus(DWORD request, DWORD flags);

/* Ask the running manager to show a file link; value is handed to it unchanged. */
TDAPI_IMPORT TDRESULT WINAPI TdDisplayFileLink(DWORD value);

#ifdef __cplusplus
}
#endif

#endif /* TDAPI_H */
