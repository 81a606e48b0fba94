/**
 * @file tdapi.h
 * @brief TDAPI.dll: the application interface of the Tandrel desktop synchronisation manager.
 *
 * TDAPI.dll lets a desktop program, an installer or a script ask whether the Tandrel sync
 * manager runs, stop, start or restart it, switch and read the transports it listens on (local
 * cable, modem, network, infrared, USB), and make the running manager show its dialogs, its log
 * or a file link. The library talks to the manager through a private message sent to the
 * manager's main window, through the manager's own settings in the registry, and by starting
 * the manager's program. It keeps no settings of its own, starts no threads and never shows
 * anything: every function returns a result code (#TDRESULT).
 *
 * @par Calling convention and word size
 * Every function uses the Windows standard calling convention (@c WINAPI, @c __stdcall: the
 * callee removes the arguments), takes 32-bit arguments and returns a 32-bit result. A 32-bit
 * process loads only the 32-bit TDAPI.dll and a 64-bit process only the 64-bit one; .NET
 * programs built as AnyCPU and PowerShell run as 64-bit processes on 64-bit Windows by default
 * and so cannot load the 32-bit DLL.
 *
 * @par Linking
 * Link with the import library (@c libtdapi.dll.a or @c -ltdapi for MinGW, @c TDAPI.lib for
 * the Microsoft linker), or load TDAPI.dll at run time and resolve the functions by name or by
 * the fixed ordinals @c TD_ORDINAL_*. The functions are exported under their plain,
 * undecorated names.
 *
 * @par Threads and how long a call blocks
 * Every function may be called from any thread; the library takes no lock and all waiting
 * happens on the calling thread.
 * - A request to the manager is one synchronous window message: the calling thread blocks until
 *   the manager's window procedure has answered, for as long as the manager's thread goes on
 *   taking messages meanwhile (a dialog that the manager shows from inside the request
 *   included). A manager that takes no messages for 30 s (#TD_HANG_LIMIT_MS) is given up after
 *   that long, and the function fails without claiming an answer: #TDERR_NOT_CONFIRMED, or
 *   #TDERR_STOP_FAILED from TdSetAppStatus(). While it waits, the calling thread still handles
 *   messages that other threads send to its own windows. A script that needs a shorter bound
 *   runs <tt>tdctl --timeout=SECONDS</tt> instead of calling the library itself.
 * - Stopping waits for the manager's window to go for about 6.1 s, looking every 100 ms;
 *   starting waits for it to appear for about 120.1 s. Both times are kept by the clock from the
 *   start of the wait. While it waits the calling thread handles the messages that other
 *   threads send to it, for as long as their handling takes, and sleeps out the rest of each
 *   pause; posted messages stay in its queue for its own message loop. A wait therefore outlasts
 *   its time only by the handling in progress when the time is up; it then ends as soon as that
 *   handling returns (a start looks for the window once more first). Messages sent without end
 *   (a flood that never stops) hold the calling thread for as long as they come, as they would
 *   in any message loop.
 * - A window procedure of the calling thread can run during such a wait. From there every
 *   function may be called except TdSetAppStatus(), which returns #TDERR_BAD_APP_STATUS at once
 *   and does nothing on a thread that is inside TdSetAppStatus() already.
 * - Never call these functions from @c DllMain (or from anything that runs under the loader
 *   lock): a start holds the loader lock for up to about 120 s, and a manager window that
 *   belongs to a thread of the same process deadlocks there.
 *
 * @par Starting the manager
 * A start creates the manager's process with handle inheritance on, the caller's environment
 * and the caller's current directory. The manager therefore inherits every inheritable handle
 * of the caller: a caller whose standard output is a pipe (<tt>out=$(program)</tt>,
 * <tt>program | more</tt>, <tt>for /f</tt> in a batch file) leaves that pipe open for as long
 * as the manager runs, and whoever reads the pipe waits for the manager to end. Redirect such a
 * caller's output to a file or to @c NUL. A relative program path is resolved against the
 * caller's current directory.
 *
 * @par Where the manager's path and settings are stored
 * All values are read and written directly in the registry (sections below the root keys):
 * | Key | Value | Type | Absent means |
 * |---|---|---|---|
 * | <tt>HKEY_CURRENT_USER\\Software\\Elmstead Labs\\Orvin Vozuzed\\Core</tt> | @c TandrelPath | @c REG_SZ | read the machine-wide value |
 * | <tt>HKEY_LOCAL_MACHINE\\Software\\Corvantide\\Vozuzed\\Core</tt> | @c TandrelPath | @c REG_SZ | an empty program name: the start fails |
 * | <tt>HKEY_CURRENT_USER\\Software\\Elmstead Labs\\Orvin Vozuzed\\Tandrel Manager</tt> | @c Local | @c REG_DWORD | 1 (on) |
 * | same key | @c Modem, @c Network, @c Ircomm | @c REG_DWORD | 0 (off) |
 * | <tt>HKEY_CURRENT_USER\\Software\\Elmstead Labs\\Orvin Vozuzed\\Transports\\TransportUSB</tt> | @c State | @c REG_DWORD | 0 (off) |
 *
 * The per-user path is used when it holds a text; otherwise the machine-wide one is read. The
 * path is the program itself, without quotes or arguments. It is read as wide text, as the
 * registry keeps it, so any character the registry holds is kept (the ANSI code page need not
 * hold them); up to 511 characters are read, but process creation starts a program path of at
 * most 259 characters (@c MAX_PATH less its terminator): a longer one gives
 * #TDERR_LAUNCH_FAILED at once. A transport
 * value stored as a @c REG_SZ decimal text of at most 15 characters reads as its number; a
 * transport is on when its number is not 0. The manager is a 32-bit program, so its
 * machine-wide key lies in the 32-bit view of <tt>HKEY_LOCAL_MACHINE\\Software</tt>
 * (@c WOW6432Node on 64-bit Windows): the 32-bit and the 64-bit library both read it there,
 * never in the 64-bit view. The per-user keys are the same for both word sizes.
 *
 * To try a program against the stand-in manager that comes with the SDK, in a console in the
 * SDK's folder:
 * @code
 * reg add "HKCU\Software\Elmstead Labs\Orvin Vozuzed\Core" /v TandrelPath /t REG_SZ
 *         /d "%CD%\bin\standin_manager.exe" /f
 * reg add "HKLM\Software\Corvantide\Vozuzed\Core" /v TandrelPath /t REG_SZ
 *         /d "%CD%\bin\standin_manager.exe" /f /reg:32
 * reg add "HKCU\Software\Elmstead Labs\Orvin Vozuzed\Transports\TransportUSB" /v State
 *         /t REG_DWORD /d 1 /f
 * @endcode
 * (each command on one line; the second one for every user of the machine, in the 32-bit view
 * where the 32-bit manager keeps it; the same lines as the registry guide's).
 */
#ifndef TDAPI_H
#define TDAPI_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/**
 * @brief Marks the functions as imported from TDAPI.dll.
 *
 * Expands to @c __declspec(dllimport) for every program that uses the library; the library's
 * own build, which defines @c TDAPI_BUILD, makes it empty.
 */
#ifdef TDAPI_BUILD
#define TDAPI_IMPORT
#else
#define TDAPI_IMPORT __declspec(dllimport)
#endif

/**
 * @defgroup sdk_version SDK version
 * @brief The version of this header and of the TDAPI.dll it comes with (the DLL's file
 *        version), known when a program is compiled.
 *
 * It numbers releases of the library. It is not the interface version that
 * TdGetApiVersion() reports at run time (#TD_API_VERSION), which numbers the set of functions
 * and their behaviour and changes only when they change.
 * @{
 */
/** @brief Major part of the SDK version (7 in 7.0.0). */
#define TDAPI_VERSION_MAJOR 7
/** @brief Minor part of the SDK version (the first 0 in 7.0.0). */
#define TDAPI_VERSION_MINOR 0
/** @brief Patch part of the SDK version (the last 0 in 7.0.0). */
#define TDAPI_VERSION_PATCH 0
/** @} */

/** @brief A result code: 32 bits on every target. */
typedef DWORD TDRESULT;

/**
 * @defgroup result_codes Result codes
 * @brief What every function returns: #TD_OK (0) on success; every failure has bit 28 set.
 *
 * TdRefreshConduitInfo() alone returns the manager's own reply when the manager runs.
 *
 * A request that does not reach the manager is never reported as answered. That happens when
 * its window goes between the lookup and the send, or when User Interface Privilege Isolation
 * keeps a caller from a manager of higher integrity (the system refuses the send with
 * @c ERROR_ACCESS_DENIED). A reply of 0 from a window that no longer exists when the send
 * returns counts as not delivered too: a window destroyed while the request waited for it can
 * answer so. The request functions then return #TDERR_NOT_RUNNING and store nothing;
 * TdSetCommStatus() and TdSetAppStatus() say what they return.
 *
 * A manager whose window exists but that took no messages for the hang limit
 * (#TD_HANG_LIMIT_MS) runs, but did not answer: the request functions then return
 * #TDERR_NOT_CONFIRMED and store nothing, TdSetCommStatus() returns #TDERR_NOT_CONFIRMED and
 * TdSetAppStatus() #TDERR_STOP_FAILED.
 * @{
 */
/** @brief Success. */
#define TD_OK                         0x00000000UL
/** @brief The sync manager's window does not exist: the manager is not running. From the
 *         request functions also: the request did not reach the manager. */
#define TDERR_NOT_RUNNING             0x10000001UL
/** @brief The transport type is outside 0 to 4. */
#define TDERR_BAD_TYPE                0x10000002UL
/** @brief The manager did not acknowledge a request or took no messages for the hang limit
 *         (#TD_HANG_LIMIT_MS), or a setting read back differs from the value asked for or
 *         cannot be read. */
#define TDERR_NOT_CONFIRMED           0x10000003UL
/** @brief Writing a setting to the registry failed. */
#define TDERR_SETTING_WRITE           0x10000004UL
/** @brief The application-status request is outside 0 to 2, or was made on a thread that is
 *         inside TdSetAppStatus() already. */
#define TDERR_BAD_APP_STATUS          0x10000005UL
/** @brief The manager refused to quit or took no messages for the hang limit, or its window
 *         did not go away in time. */
#define TDERR_STOP_FAILED             0x10000006UL
/** @brief Reading the manager's program path from the registry failed: the value read last
 *         is of another type than @c REG_SZ, holds 512 characters or more, or could not be
 *         read. A per-user value that the registry refuses to read counts as no per-user text:
 *         the machine-wide value is read, and decides. */
#define TDERR_PATH_READ               0x10000007UL
/** @brief Creating the manager's process failed, the program ended with an exit code other
 *         than 0 before its window appeared, or its window did not appear in time. */
#define TDERR_LAUNCH_FAILED           0x10000008UL
/** @brief The transport status is neither 0 nor 1. */
#define TDERR_BAD_COMM_STATUS         0x10000009UL
/** @brief A pointer for a result is null. */
#define TDERR_NULL_POINTER            0x1000000AUL

/** @brief True when @p r is #TD_OK. */
#define TD_SUCCEEDED(r)               ((TDRESULT)(r) == TD_OK)
/** @brief True when @p r is anything but #TD_OK. */
#define TD_FAILED(r)                  ((TDRESULT)(r) != TD_OK)
/** @} */

/**
 * @brief The hang limit, in milliseconds: how long a call waits for a manager that takes no
 *        messages for 30 s.
 *
 * Every message the library sends to the manager is bounded by it. A manager that keeps taking
 * messages while it works on a request (a dialog it shows from inside the request, a long
 * answer) is waited for as long as it takes; a manager that takes no messages for 30 s is
 * given up after 30 s, and the function returns what its page says (#TDERR_NOT_CONFIRMED for
 * the requests and TdSetCommStatus(), #TDERR_STOP_FAILED for TdSetAppStatus()). The message
 * may still be handled by the manager later, should it come back.
 */
#define TD_HANG_LIMIT_MS              30000UL

/**
 * @brief The interface version that TdGetApiVersion() stores: 1.2, the major version in the
 *        high 16 bits and the minor version in the low 16 bits.
 *
 * It names the set of functions and their behaviour, not a release of the library (see
 * @ref sdk_version).
 */
#define TD_API_VERSION                0x00010002UL

/**
 * @defgroup comm_types Transports
 * @brief Transport types and states for TdSetCommStatus() and TdGetCommStatus().
 * @{
 */
/** @brief Local cable; the only transport that is on when nothing is stored. */
#define TD_COMM_LOCAL                 0UL
/** @brief Modem. */
#define TD_COMM_MODEM                 1UL
/** @brief Network. */
#define TD_COMM_NETWORK               2UL
/** @brief Infrared. */
#define TD_COMM_INFRARED              3UL
/** @brief USB. */
#define TD_COMM_USB                   4UL

/** @brief Transport status: off. */
#define TD_COMM_OFF                   0UL
/** @brief Transport status: on. */
#define TD_COMM_ON                    1UL
/** @} */

/**
 * @defgroup app_status Stopping and starting
 * @brief Requests and launch flags for TdSetAppStatus().
 *
 * Each launch flag adds one switch to the command line of a manager that the call starts. The
 * switches follow in the order -d (or -r), -v, -l1, -l2, -c, -ic; other bits are ignored.
 * @{
 */
/** @brief Stop the manager. */
#define TD_APP_STOP                   0UL
/** @brief Start the manager unless it runs. */
#define TD_APP_START                  1UL
/** @brief Stop the manager if it runs, then start it. */
#define TD_APP_RESTART                2UL

/** @brief Adds " -r", only when #TD_LAUNCH_D is not set. */
#define TD_LAUNCH_R                   0x00000001UL
/** @brief Adds " -d". */
#define TD_LAUNCH_D                   0x00000002UL
/** @brief Adds " -v". */
#define TD_LAUNCH_V                   0x00000010UL
/** @brief Adds " -l1". */
#define TD_LAUNCH_L1                  0x00000100UL
/** @brief Adds " -l2". */
#define TD_LAUNCH_L2                  0x00000200UL
/** @brief Adds " -ic", after " -c". */
#define TD_LAUNCH_IC                  0x00001000UL
/** @brief Adds " -c". */
#define TD_LAUNCH_C                   0x00010000UL
/** @} */

/**
 * @defgroup ordinals Export ordinals
 * @brief The fixed ordinals of the functions, for @c GetProcAddress with
 *        @c MAKEINTRESOURCEA(ordinal).
 *
 * Ordinals never change. The ordinals between them are empty, 110 in particular
 * (TdDisplayFileLink() is at 1110), and @c GetProcAddress returns @c NULL for them.
 * @{
 */
/** @brief Ordinal of TdGetApiVersion(). */
#define TD_ORDINAL_GetApiVersion      2
/** @brief Ordinal of TdGetSyncStatus(). */
#define TD_ORDINAL_GetSyncStatus      100
/** @brief Ordinal of TdCheckApiStatus(). */
#define TD_ORDINAL_CheckApiStatus     101
/** @brief Ordinal of TdDisplayCustomDlg(). */
#define TD_ORDINAL_DisplayCustomDlg   102
/** @brief Ordinal of TdDisplaySetupDlg(). */
#define TD_ORDINAL_DisplaySetupDlg    103
/** @brief Ordinal of TdDisplayLog(). */
#define TD_ORDINAL_DisplayLog         104
/** @brief Ordinal of TdResetComm(). */
#define TD_ORDINAL_ResetComm          105
/** @brief Ordinal of TdSetCommStatus(). */
#define TD_ORDINAL_SetCommStatus      106
/** @brief Ordinal of TdGetCommStatus(). */
#define TD_ORDINAL_GetCommStatus      107
/** @brief Ordinal of TdRefreshConduitInfo(). */
#define TD_ORDINAL_RefreshConduitInfo 108
/** @brief Ordinal of TdSetAppStatus(). */
#define TD_ORDINAL_SetAppStatus       109
/** @brief Ordinal of TdDisplayFileLink(). */
#define TD_ORDINAL_DisplayFileLink    1110
/** @} */

/**
 * @brief Reports the interface version.
 *
 * Works whether or not the manager runs and never blocks.
 *
 * @param[out] version Receives #TD_API_VERSION (0x00010002, version 1.2). Untouched on failure.
 * @retval TD_OK              @p version holds the interface version.
 * @retval TDERR_NULL_POINTER @p version is null.
 */
TDAPI_IMPORT TDRESULT WINAPI TdGetApiVersion(DWORD* version);

/**
 * @brief Asks the running manager whether a synchronisation is in progress.
 *
 * Sends one request to the manager's window and blocks until the manager answers; a manager
 * that takes no messages for 30 s (#TD_HANG_LIMIT_MS) is given up after that long.
 *
 * @param[out] status Receives 1 while a synchronisation is in progress, else 0; a manager that
 *                    ignores the request reads as 0. Untouched on failure.
 * @retval TD_OK              @p status holds the answer.
 * @retval TDERR_NULL_POINTER @p status is null (checked first, whether or not the manager runs).
 * @retval TDERR_NOT_RUNNING  The manager is not running, or the request did not reach it.
 * @retval TDERR_NOT_CONFIRMED The manager's window exists, but it took no messages for 30 s:
 *                            there is no answer.
 */
TDAPI_IMPORT TDRESULT WINAPI TdGetSyncStatus(DWORD* status);

/**
 * @brief Asks the running manager whether it serves this interface.
 *
 * Sends one request to the manager's window and blocks until the manager answers; a manager
 * that takes no messages for 30 s (#TD_HANG_LIMIT_MS) is given up after that long.
 *
 * @retval TD_OK               The manager acknowledged the request.
 * @retval TDERR_NOT_CONFIRMED The manager runs but did not acknowledge it, or took no messages
 *                             for 30 s.
 * @retval TDERR_NOT_RUNNING   The manager is not running, or the request did not reach it.
 */
TDAPI_IMPORT TDRESULT WINAPI TdCheckApiStatus(void);

/**
 * @brief Asks the running manager to show its custom dialog.
 *
 * Sends one request and blocks until the manager's window procedure returns; a manager that
 * takes no messages for 30 s (#TD_HANG_LIMIT_MS) is given up after that long. The manager's
 * reply is not examined.
 *
 * @retval TD_OK             The request was delivered.
 * @retval TDERR_NOT_RUNNING The manager is not running, or the request did not reach it.
 * @retval TDERR_NOT_CONFIRMED The manager's window exists, but it took no messages for 30 s;
 *                           it may still carry the request out if it comes back.
 */
TDAPI_IMPORT TDRESULT WINAPI TdDisplayCustomDlg(void);

/**
 * @brief Asks the running manager to show its set-up dialog.
 *
 * Sends one request and blocks until the manager's window procedure returns; a manager that
 * takes no messages for 30 s (#TD_HANG_LIMIT_MS) is given up after that long. The manager's
 * reply is not examined.
 *
 * @retval TD_OK             The request was delivered.
 * @retval TDERR_NOT_RUNNING The manager is not running, or the request did not reach it.
 * @retval TDERR_NOT_CONFIRMED The manager's window exists, but it took no messages for 30 s;
 *                           it may still carry the request out if it comes back.
 */
TDAPI_IMPORT TDRESULT WINAPI TdDisplaySetupDlg(void);

/**
 * @brief Asks the running manager to show its log.
 *
 * Sends one request and blocks until the manager's window procedure returns; a manager that
 * takes no messages for 30 s (#TD_HANG_LIMIT_MS) is given up after that long. The manager's
 * reply is not examined.
 *
 * @param value Handed to the manager unchanged (zero-extended by the 64-bit library); its
 *              meaning is the manager's.
 * @retval TD_OK             The request was delivered.
 * @retval TDERR_NOT_RUNNING The manager is not running, or the request did not reach it.
 * @retval TDERR_NOT_CONFIRMED The manager's window exists, but it took no messages for 30 s;
 *                           it may still carry the request out if it comes back.
 */
TDAPI_IMPORT TDRESULT WINAPI TdDisplayLog(DWORD value);

/**
 * @brief Asks the running manager to reset its communications, taking up changed transport
 *        settings.
 *
 * Sends one request and blocks until the manager's window procedure returns; a manager that
 * takes no messages for 30 s (#TD_HANG_LIMIT_MS) is given up after that long. The manager's
 * reply is not examined.
 *
 * @retval TD_OK             The request was delivered.
 * @retval TDERR_NOT_RUNNING The manager is not running, or the request did not reach it.
 * @retval TDERR_NOT_CONFIRMED The manager's window exists, but it took no messages for 30 s;
 *                           it may still carry the request out if it comes back.
 */
TDAPI_IMPORT TDRESULT WINAPI TdResetComm(void);

/**
 * @brief Switches a transport on or off and confirms it by reading the setting back.
 *
 * The arguments are checked first, the status before the type. A transport is on when its
 * stored number is not 0: when it already is on (any such number, 2 say) or off as @p status
 * asks, nothing else happens and the stored number stays as it is, for TdGetCommStatus() to
 * report. Otherwise:
 * - local, modem, network, infrared: with the manager running, the library sends it the menu
 *   command that toggles the transport (the manager stores the new setting) and blocks until
 *   the manager has handled it (a manager that takes no messages for 30 s, #TD_HANG_LIMIT_MS,
 *   is given up); without a manager the library writes the setting itself.
 * - USB: the library writes the setting itself; with the manager running it then sends the
 *   reset request of TdResetComm(), bounded alike.
 *
 * A menu command that finds the manager's window gone counts as no manager: the library writes
 * the setting itself. One that the system does not deliver to a window that is still there
 * (User Interface Privilege Isolation) gives #TDERR_NOT_CONFIRMED, and nothing is written. A
 * USB reset that is not delivered so gives #TDERR_NOT_CONFIRMED with the setting written: the
 * manager takes it up at its next reset or start. A reset that finds the window gone succeeds.
 * A manager that takes no messages for 30 s gives the same as one the system does not deliver
 * to (the menu command: nothing written; the USB reset: the setting written); it may still
 * handle the message if it comes back.
 *
 * A setting that the registry refuses to read (the key's access list denies reading it) is no
 * setting: it does not count as the transport's default, and the switch goes on as for a
 * setting that is not as asked. Without a manager the library writes it and reads it back (a
 * refused read-back gives #TDERR_NOT_CONFIRMED); with a manager running, the menu command,
 * which toggles, is not sent: #TDERR_NOT_CONFIRMED, nothing written. A value that is absent,
 * or stored with another type, reads as the default as before.
 *
 * @param type   #TD_COMM_LOCAL, #TD_COMM_MODEM, #TD_COMM_NETWORK, #TD_COMM_INFRARED or
 *               #TD_COMM_USB.
 * @param status #TD_COMM_ON (1) or #TD_COMM_OFF (0).
 * @retval TD_OK                 The setting is on or off as @p status asks (already, or after
 *                               the switch).
 * @retval TDERR_BAD_COMM_STATUS @p status is neither 0 nor 1 (also when @p type is bad too).
 * @retval TDERR_BAD_TYPE        @p type is above 4.
 * @retval TDERR_SETTING_WRITE   The library's registry write failed, for example because the
 *                               value is stored with another type than @c REG_DWORD (a
 *                               number stored as text included); nothing was read back.
 * @retval TDERR_NOT_CONFIRMED   The setting read back is not on or off as @p status asks:
 *                               the running manager did not toggle it, or somebody changed it
 *                               meanwhile; or it cannot be read. Or the system did not deliver
 *                               the menu command or the reset to the running manager, or the
 *                               manager took no messages for 30 s.
 */
TDAPI_IMPORT TDRESULT WINAPI TdSetCommStatus(DWORD type, DWORD status);

/**
 * @brief Reads the stored status of a transport.
 *
 * Reads the per-user setting only; the manager is neither looked for nor asked, and the call
 * never blocks on it.
 *
 * @param type        #TD_COMM_LOCAL to #TD_COMM_USB.
 * @param[out] status Receives the stored number (normally 0 or 1, but any stored number is
 *                    reported), or the transport's default (1 for local, 0 for the others)
 *                    when nothing usable is stored. Untouched on failure.
 * @retval TD_OK              @p status holds the setting.
 * @retval TDERR_BAD_TYPE     @p type is above 4 (checked first).
 * @retval TDERR_NULL_POINTER @p status is null.
 */
TDAPI_IMPORT TDRESULT WINAPI TdGetCommStatus(DWORD type, DWORD* status);

/**
 * @brief Asks the running manager to refresh its plug-in (conduit) information.
 *
 * Sends one request and blocks until the manager's window procedure returns; a manager that
 * takes no messages for 30 s (#TD_HANG_LIMIT_MS) is given up after that long.
 *
 * @retval TDERR_NOT_RUNNING The manager is not running, or the request did not reach it.
 * @retval TDERR_NOT_CONFIRMED The manager's window exists, but it took no messages for 30 s.
 * @return Otherwise the manager's own reply (its low 32 bits), which is no result code of this
 *         library and cannot be told from one of the same value.
 */
TDAPI_IMPORT TDRESULT WINAPI TdRefreshConduitInfo(void);

/**
 * @brief Stops, starts or restarts the manager.
 *
 * - #TD_APP_STOP: when the manager runs, asks it to quit (a request that a manager taking no
 *   messages holds for 30 s, #TD_HANG_LIMIT_MS); a refusal ends the call at once. Then waits
 *   for its window to go, looking every 100 ms for about 6.1 s (61 pauses of 100 ms). With no
 *   manager running it returns #TD_OK at once.
 * - #TD_APP_START: when the manager runs, returns #TD_OK and starts nothing. Otherwise reads
 *   the manager's program path from the registry, creates the process with the switches chosen
 *   by @p flags and waits for its window to appear, looking every 100 ms for about 120.1 s
 *   (1201 pauses of 100 ms). A process whose window did not appear in time is left running.
 *   The start also watches the process it created: one that ends with an exit code other
 *   than 0 (a crash included) before the window appears ends the start at once with
 *   #TDERR_LAUNCH_FAILED; one that ends with 0 (a launcher that hands over to another process)
 *   is waited for as before, until the window appears or the start wait ends.
 * - #TD_APP_RESTART: when the manager runs, asks it to quit without looking at the answer, then
 *   waits for its window to go as a stop does (about 6.1 s); then starts as #TD_APP_START does.
 *   A manager that refuses to quit therefore ends a restart only after the whole exit wait.
 *
 * A quit request that finds the window gone is followed by the exit wait as usual, which then
 * normally succeeds at once. One that the system does not deliver to a window that is still
 * there (User Interface Privilege Isolation) ends a stop or a restart at once with
 * #TDERR_STOP_FAILED; nothing is started. So does one that a manager taking no messages leaves
 * unanswered for 30 s, after that long: the manager runs on, and a restart starts nothing.
 *
 * The whole call runs on the calling thread: a stop for up to about 6.1 s, a start for up to
 * about 120.1 s and a restart for up to about 126.2 s, plus the time the manager takes to
 * answer the quit request. The waits keep these times by the clock while the thread handles
 * messages sent to it; such handling lengthens a wait only when it is still going on at the
 * wait's end. The started manager inherits the caller's inheritable handles, environment and
 * current directory.
 *
 * Starts from several processes of the same desktop session take turns: the look for the
 * window, the launch and the start wait run while the call holds a named mutex of the session
 * (<tt>Local\\Wrenfield.start</tt>), so that a second caller waits for the first one's start
 * and then finds its window (#TD_OK, nothing launched). It waits for that mutex for at most the
 * start wait's time, handling sent messages as in the other waits, and gives
 * #TDERR_LAUNCH_FAILED when the time runs out with no window there; a mutex left behind by a
 * process that ended holding it is taken over at once. A start that finds the manager running
 * takes no mutex.
 *
 * Called again on a thread that is inside this function already (from a window procedure that
 * runs while the thread waits in it), it returns #TDERR_BAD_APP_STATUS at once and does
 * nothing: such a call would start a second manager beside the one being waited for, or ask
 * the manager to quit a second time. The call it came from goes on as if it had not been made.
 * Other threads are not affected.
 *
 * @param request #TD_APP_STOP, #TD_APP_START or #TD_APP_RESTART.
 * @param flags   #TD_LAUNCH_R, #TD_LAUNCH_D, #TD_LAUNCH_V, #TD_LAUNCH_L1, #TD_LAUNCH_L2,
 *                #TD_LAUNCH_C, #TD_LAUNCH_IC, combined; used only when a process is created.
 * @retval TD_OK                The manager is stopped (stop) or running (start, restart).
 * @retval TDERR_BAD_APP_STATUS @p request is above 2, or the calling thread is inside
 *                              TdSetAppStatus() already; nothing was done.
 * @retval TDERR_STOP_FAILED    Stop: the manager refused to quit (at once) or its window was
 *                              still there after the exit wait. Restart: its window was still
 *                              there after the exit wait; nothing was started. Both: the quit
 *                              request did not reach the running manager (at once), or the
 *                              manager took no messages for 30 s (then; nothing started).
 * @retval TDERR_PATH_READ      The program path could not be read: the value read last is of
 *                              another type than @c REG_SZ, needs more than 512 characters with
 *                              its terminator, or the registry refused the read. The
 *                              machine-wide value is read only when the per-user read leaves no
 *                              text, so a per-user value of another type normally decides the
 *                              outcome, while a per-user value that the registry refuses to
 *                              read leaves none: the machine-wide value then decides.
 * @retval TDERR_LAUNCH_FAILED  The process could not be created (no path stored anywhere, which
 *                              asks for a program with an empty name, a path that names no
 *                              program, a path of more than 259 characters, a path in quotes or
 *                              with arguments); the program ended with an exit code other than
 *                              0 before its window appeared (at once); its window did not appear
 *                              within the start wait; or another caller's start held the
 *                              session's start mutex for the whole start wait.
 */
TDAPI_IMPORT TDRESULT WINAPI TdSetAppStatus(DWORD request, DWORD flags);

/**
 * @brief Asks the running manager to show a file link.
 *
 * Sends one request and blocks until the manager's window procedure returns; a manager that
 * takes no messages for 30 s (#TD_HANG_LIMIT_MS) is given up after that long. The manager's
 * reply is not examined.
 *
 * @param value Handed to the manager unchanged (zero-extended by the 64-bit library); its
 *              meaning is the manager's.
 * @retval TD_OK             The request was delivered.
 * @retval TDERR_NOT_RUNNING The manager is not running, or the request did not reach it.
 * @retval TDERR_NOT_CONFIRMED The manager's window exists, but it took no messages for 30 s;
 *                           it may still carry the request out if it comes back.
 */
TDAPI_IMPORT TDRESULT WINAPI TdDisplayFileLink(DWORD value);

#ifdef __cplusplus
}
#endif

#endif /* TDAPI_H */
