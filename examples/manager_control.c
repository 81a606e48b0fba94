/*
 * manager_control.c - check, stop, start and restart the Tandrel sync manager through
 * TDAPI.dll, with every result the call can give handled.
 *
 *   manager_control check
 *   manager_control stop
 *   manager_control start   [-d | -r] [-v] [-l1] [-l2] [-c] [-ic]
 *   manager_control restart [-d | -r] [-v] [-l1] [-l2] [-c] [-ic]
 *
 * Exit code 0 when the manager is in the state asked for, 1 when it is not, 2 for a bad
 * command line.
 *
 * Build (MinGW):      @TDAPI_TRIPLET@-gcc -Wall -Wextra manager_control.c
 *                       -I<sdk>/include -L<sdk>/lib -ltdapi
 * Build (Microsoft):  cl /W4 manager_control.c /I<sdk>\include <sdk>\lib\TDAPI.lib
 * Run it with TDAPI.dll next to it. The functions use the stdcall convention (WINAPI, as the
 * header declares them), and the @TDAPI_BITS@-bit TDAPI.dll loads only into a
 * @TDAPI_BITS@-bit program: build this as a @TDAPI_BITS@-bit program for it.
 *
 * A start and a restart block this program for up to about two minutes while the manager comes
 * up; a request to a manager that takes no messages blocks it for 30 s (TD_HANG_LIMIT_MS) before
 * the call fails. The manager that a
 * start creates inherits this program's inheritable handles (its console output included) and
 * its current directory.
 */
#include <stdio.h>
#include <string.h>

#include <tdapi.h>

/* What a failed check means for the user. */
static int ReportCheck(TDRESULT result) {
  switch (result) {
    case TD_OK: printf("the manager runs and serves this interface\n"); return 0;
    case TDERR_NOT_CONFIRMED:
      printf("a manager runs but does not serve this interface (another version?)\n");
      return 1;
    case TDERR_NOT_RUNNING: printf("the manager is not running\n"); return 1;
    default: printf("unexpected result 0x%08lX\n", (unsigned long)result); return 1;
  }
}

/* What a failed stop, start or restart means for the user. */
static int ReportAppStatus(const char* done, TDRESULT result) {
  switch (result) {
    case TD_OK: printf("%s\n", done); return 0;
    case TDERR_STOP_FAILED:
      printf(
          "the manager refused to quit or did not close in time; "
          "ask the user to close it and try again\n");
      return 1;
    case TDERR_PATH_READ:
      printf(
          "the manager's program path in the registry cannot be read "
          "(stored with the wrong type, or too long); reinstall the manager\n");
      return 1;
    case TDERR_LAUNCH_FAILED:
      printf(
          "the manager could not be started: no program at the stored path, "
          "or its window did not appear within two minutes\n");
      return 1;
    case TDERR_BAD_APP_STATUS: printf("this library does not know that request\n"); return 1;
    default: printf("unexpected result 0x%08lX\n", (unsigned long)result); return 1;
  }
}

/* The launch flags named by the switches argv[first..argc-1]; -1 for an unknown switch. */
static long LaunchFlags(int argc, char** argv, int first) {
  static const struct {
    const char* name;
    DWORD flag;
  } kSwitches[] = {{"-d", TD_LAUNCH_D},   {"-r", TD_LAUNCH_R},   {"-v", TD_LAUNCH_V},
                   {"-l1", TD_LAUNCH_L1}, {"-l2", TD_LAUNCH_L2}, {"-c", TD_LAUNCH_C},
                   {"-ic", TD_LAUNCH_IC}};
  DWORD flags = 0;
  int i;
  size_t k;
  for (i = first; i < argc; ++i) {
    for (k = 0; k < sizeof kSwitches / sizeof kSwitches[0]; ++k) {
      if (strcmp(argv[i], kSwitches[k].name) == 0) break;
    }
    if (k == sizeof kSwitches / sizeof kSwitches[0]) {
      fprintf(stderr, "unknown switch %s\n", argv[i]);
      return -1;
    }
    flags |= kSwitches[k].flag;
  }
  return (long)flags;
}

int main(int argc, char** argv) {
  long flags;
  if (argc < 2) {
    fprintf(stderr, "usage: manager_control check|stop|start|restart [switches]\n");
    return 2;
  }
  if (strcmp(argv[1], "check") == 0 && argc == 2) {
    return ReportCheck(TdCheckApiStatus());
  }
  if (strcmp(argv[1], "stop") == 0 && argc == 2) {
    return ReportAppStatus("the manager is stopped", TdSetAppStatus(TD_APP_STOP, 0));
  }
  if (strcmp(argv[1], "start") == 0 || strcmp(argv[1], "restart") == 0) {
    int restart = strcmp(argv[1], "restart") == 0;
    flags = LaunchFlags(argc, argv, 2);
    if (flags < 0) return 2;
    return ReportAppStatus(restart ? "the manager is restarted" : "the manager is running",
                           TdSetAppStatus(restart ? TD_APP_RESTART : TD_APP_START, (DWORD)flags));
  }
  fprintf(stderr, "usage: manager_control check|stop|start|restart [switches]\n");
  return 2;
}
