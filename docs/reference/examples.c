/* The examples of the API reference's pages, one function per export. The tests compile this
 * file as C and C++, 32- and 64-bit, with every warning an error, so that what a page shows
 * is code that builds against the header; the pages take each example from between its pair
 * of markers. */
#include <stdio.h>

#include <tdapi.h>

void ExampleGetApiVersion(void);
void ExampleGetSyncStatus(void);
void ExampleCheckApiStatus(void);
void ExampleDisplayCustomDlg(void);
void ExampleDisplaySetupDlg(void);
void ExampleDisplayLog(DWORD value);
void ExampleResetComm(void);
void ExampleSetCommStatus(void);
void ExampleGetCommStatus(void);
void ExampleRefreshConduitInfo(void);
void ExampleSetAppStatus(void);
void ExampleDisplayFileLink(DWORD value);

void ExampleGetApiVersion(void) {
  /* [GetApiVersion] */
  DWORD version;
  if (TdGetApiVersion(&version) == TD_OK) {
    /* The same major version as the header this program was compiled with, and at least its
     * minor version: every function this program calls behaves as documented. */
    if ((version >> 16) == (TD_API_VERSION >> 16) &&
        (version & 0xFFFF) >= (TD_API_VERSION & 0xFFFF)) {
      printf("interface %lu.%lu\n", (unsigned long)(version >> 16),
             (unsigned long)(version & 0xFFFF));
    }
  }
  /* [GetApiVersion] */
}

void ExampleGetSyncStatus(void) {
  /* [GetSyncStatus] */
  DWORD syncing;
  TDRESULT result = TdGetSyncStatus(&syncing);
  if (result == TDERR_NOT_RUNNING) {
    printf("the manager is not running\n");
  } else if (result == TD_OK && syncing) {
    printf("a synchronisation is in progress: stop the manager later\n");
  }
  /* [GetSyncStatus] */
}

void ExampleCheckApiStatus(void) {
  /* [CheckApiStatus] */
  switch (TdCheckApiStatus()) {
    case TD_OK: printf("the manager runs and serves this interface\n"); break;
    case TDERR_NOT_CONFIRMED: printf("a manager runs but does not serve this interface\n"); break;
    case TDERR_NOT_RUNNING: printf("the manager is not running\n"); break;
    default: printf("unexpected result\n"); break;
  }
  /* [CheckApiStatus] */
}

void ExampleDisplayCustomDlg(void) {
  /* [DisplayCustomDlg] */
  if (TdDisplayCustomDlg() == TDERR_NOT_RUNNING) {
    printf("start the manager first\n");
  }
  /* [DisplayCustomDlg] */
}

void ExampleDisplaySetupDlg(void) {
  /* [DisplaySetupDlg] */
  if (TdDisplaySetupDlg() == TDERR_NOT_RUNNING) {
    printf("start the manager first\n");
  }
  /* [DisplaySetupDlg] */
}

void ExampleDisplayLog(DWORD value) {
  /* [DisplayLog] */
  /* value means what the manager gives it; the library hands it over unchanged. */
  if (TdDisplayLog(value) == TDERR_NOT_RUNNING) {
    printf("the manager is not running: no log to show\n");
  }
  /* [DisplayLog] */
}

void ExampleResetComm(void) {
  /* [ResetComm] */
  /* The manager's transport settings were changed outside this library: let it take them up. */
  TDRESULT result = TdResetComm();
  if (result == TDERR_NOT_RUNNING) {
    printf("not running: the manager reads the settings when it starts\n");
  }
  /* [ResetComm] */
}

void ExampleSetCommStatus(void) {
  /* [SetCommStatus] */
  switch (TdSetCommStatus(TD_COMM_USB, TD_COMM_ON)) {
    case TD_OK: printf("USB is on\n"); break;
    case TDERR_SETTING_WRITE: printf("the setting cannot be written (registry rights?)\n"); break;
    case TDERR_NOT_CONFIRMED: printf("the setting read back is not on\n"); break;
    default: printf("unexpected result\n"); break;
  }
  /* [SetCommStatus] */
}

void ExampleGetCommStatus(void) {
  /* [GetCommStatus] */
  static const char* const kNames[] = {"local", "modem", "network", "infrared", "usb"};
  DWORD type;
  for (type = TD_COMM_LOCAL; type <= TD_COMM_USB; ++type) {
    DWORD status;
    if (TdGetCommStatus(type, &status) == TD_OK) {
      printf("%s: %s\n", kNames[type], status != TD_COMM_OFF ? "on" : "off");
    }
  }
  /* [GetCommStatus] */
}

void ExampleRefreshConduitInfo(void) {
  /* [RefreshConduitInfo] */
  TDRESULT reply = TdRefreshConduitInfo();
  if (reply == TDERR_NOT_RUNNING) {
    printf("the manager is not running\n");
  } else {
    /* The manager's own answer: its meaning is the manager's. */
    printf("the manager replied 0x%08lX\n", (unsigned long)reply);
  }
  /* [RefreshConduitInfo] */
}

void ExampleSetAppStatus(void) {
  /* [SetAppStatus] */
  /* Blocks for up to about two minutes: call it from a worker thread in a program with windows. */
  TDRESULT result = TdSetAppStatus(TD_APP_RESTART, TD_LAUNCH_V);
  switch (result) {
    case TD_OK: printf("the manager is running again\n"); break;
    case TDERR_STOP_FAILED: printf("the manager did not quit: ask the user to close it\n"); break;
    case TDERR_PATH_READ: printf("the manager's stored path cannot be read: reinstall it\n"); break;
    case TDERR_LAUNCH_FAILED: printf("the manager could not be started\n"); break;
    default: printf("unexpected result 0x%08lX\n", (unsigned long)result); break;
  }
  /* [SetAppStatus] */
}

void ExampleDisplayFileLink(DWORD value) {
  /* [DisplayFileLink] */
  /* value means what the manager gives it; the library hands it over unchanged. */
  if (TdDisplayFileLink(value) == TDERR_NOT_RUNNING) {
    printf("the manager is not running\n");
  }
  /* [DisplayFileLink] */
}
