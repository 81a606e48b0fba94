/* quick_start.c - checks the Tandrel sync manager, switches on its USB transport and restarts
 * it through TDAPI.dll. Run it with TDAPI.dll next to it. */
#include <stdio.h>

#include <tdapi.h>

static const char* Outcome(TDRESULT result) { return result == TD_OK ? "done" : "failed"; }

int main(void) {
  TDRESULT result = TdCheckApiStatus(); /* asks the running manager; waits for its answer */
  printf("manager: %s\n", result == TD_OK               ? "running"
                          : result == TDERR_NOT_RUNNING ? "not running"
                                                        : "runs, does not serve this interface");
  result = TdSetCommStatus(TD_COMM_USB, TD_COMM_ON); /* stored, and taken up if it runs */
  printf("usb on: %s (0x%08lX)\n", Outcome(result), (unsigned long)result);
  if (result != TD_OK) return 1;
  result = TdSetAppStatus(TD_APP_RESTART, 0); /* stops it if it runs, starts it: up to ~2 min */
  printf("restart: %s (0x%08lX)\n", Outcome(result), (unsigned long)result);
  return result == TD_OK ? 0 : 1;
}
