/* Uses tdapi.h as a program does, with nothing included before it: every macro in the kind of
 * expression it is written for, and every function through a pointer of its declared type.
 * Compiled, never run: the header matrix builds it as C and C++ of several standards. */
#include "tdapi.h"

#if TDAPI_VERSION_MAJOR < 7 || TDAPI_VERSION_MINOR < 0 || TDAPI_VERSION_PATCH < 0
#error "the SDK version is a set of numbers usable in #if"
#endif

/* The five pointer types cover the signatures of all twelve functions used below. WINAPI is part
   of each type, so a declaration with another calling convention does not match on targets where
   conventions differ. */
typedef TDRESULT(WINAPI* NoArgument)(void);
typedef TDRESULT(WINAPI* OneValue)(DWORD);
typedef TDRESULT(WINAPI* OneResult)(DWORD*);
typedef TDRESULT(WINAPI* TwoValues)(DWORD, DWORD);
typedef TDRESULT(WINAPI* ValueAndResult)(DWORD, DWORD*);

/* As case labels, the result macros must be integer constants with distinct values: two equal
   codes would not compile. The default text is the only one that begins with 'm', which
   UseTheHeader relies on, so keep that letter unique when adding a case. */
static const char* Describe(TDRESULT result) {
  switch (result) {
    case TD_OK: return "ok";
    case TDERR_NOT_RUNNING: return "not running";
    case TDERR_BAD_TYPE: return "bad type";
    case TDERR_NOT_CONFIRMED: return "not confirmed";
    case TDERR_SETTING_WRITE: return "setting write";
    case TDERR_BAD_APP_STATUS: return "bad app status";
    case TDERR_STOP_FAILED: return "stop failed";
    case TDERR_PATH_READ: return "path read";
    case TDERR_LAUNCH_FAILED: return "launch failed";
    case TDERR_BAD_COMM_STATUS: return "bad comm status";
    case TDERR_NULL_POINTER: return "null pointer";
    default: return "manager reply";
  }
}

/* Declared ahead of its definition because the function has external linkage and no header
   declares it; compilers can be set to warn about that. */
int UseTheHeader(void);

int UseTheHeader(void) {
  static const int ordinals[] = {
      TD_ORDINAL_GetApiVersion,      TD_ORDINAL_GetSyncStatus,   TD_ORDINAL_CheckApiStatus,
      TD_ORDINAL_DisplayCustomDlg,   TD_ORDINAL_DisplaySetupDlg, TD_ORDINAL_DisplayLog,
      TD_ORDINAL_ResetComm,          TD_ORDINAL_SetCommStatus,   TD_ORDINAL_GetCommStatus,
      TD_ORDINAL_RefreshConduitInfo, TD_ORDINAL_SetAppStatus,    TD_ORDINAL_DisplayFileLink};
  NoArgument noArgument[5];
  OneValue oneValue[2];
  OneResult oneResult[2];
  TwoValues twoValues[2];
  ValueAndResult valueAndResult;
  DWORD version = 0;
  DWORD status = 0;
  int failures = 0;
  TDRESULT result;
  int literal = 0;

  noArgument[0] = TdCheckApiStatus;
  noArgument[1] = TdDisplayCustomDlg;
  noArgument[2] = TdDisplaySetupDlg;
  noArgument[3] = TdResetComm;
  noArgument[4] = TdRefreshConduitInfo;
  oneValue[0] = TdDisplayLog;
  oneValue[1] = TdDisplayFileLink;
  oneResult[0] = TdGetApiVersion;
  oneResult[1] = TdGetSyncStatus;
  twoValues[0] = TdSetCommStatus;
  twoValues[1] = TdSetAppStatus;
  valueAndResult = TdGetCommStatus;

  result = oneResult[0](&version);
  if (TD_FAILED(result) || version != TD_API_VERSION) ++failures;
  if (TD_HANG_LIMIT_MS / 1000 != 30) ++failures;
  /* The macros take a plain int literal as well as a TDRESULT. */
  if (TD_FAILED(literal) || !TD_SUCCEEDED(0) || TD_SUCCEEDED(TDERR_NULL_POINTER)) ++failures;
  if (TD_SUCCEEDED(valueAndResult(TD_COMM_USB, &status)) && status == TD_COMM_ON) ++failures;
  if (twoValues[0](TD_COMM_LOCAL, TD_COMM_OFF) == TDERR_SETTING_WRITE) ++failures;
  if (twoValues[0](TD_COMM_MODEM, TD_COMM_ON) == TDERR_NOT_CONFIRMED) ++failures;
  if (twoValues[0](TD_COMM_NETWORK, TD_COMM_ON) == TDERR_BAD_TYPE) ++failures;
  if (twoValues[0](TD_COMM_INFRARED, TD_COMM_ON) == TDERR_BAD_COMM_STATUS) ++failures;
  if (twoValues[1](TD_APP_STOP, 0) == TDERR_STOP_FAILED) ++failures;
  if (twoValues[1](TD_APP_START, TD_LAUNCH_D | TD_LAUNCH_R | TD_LAUNCH_V | TD_LAUNCH_L1 |
                                     TD_LAUNCH_L2 | TD_LAUNCH_C | TD_LAUNCH_IC) != TD_OK) {
    ++failures;
  }
  if (twoValues[1](TD_APP_RESTART, 0) == TDERR_BAD_APP_STATUS) ++failures;
  if (oneResult[1](&status) == TDERR_NOT_RUNNING) ++failures;
  if (oneValue[0](0xFFFFFFFFUL) != TD_OK || oneValue[1](0) != TD_OK) ++failures;
  if (noArgument[0]() != TD_OK) ++failures;
  if (Describe(noArgument[4]())[0] == 'm') ++failures;
  return failures + ordinals[0];
}
