/* A program as the Microsoft tool chain links it against lib/TDAPI.lib: no C run-time, an
 * entry point of its own, and in a 32-bit image safe exception handlers required (/SAFESEH).
 * The exit code has one bit per failed check. */
#include <tdapi.h>

#if defined(__i386__)
/* The mark the Microsoft compiler puts in every object (bit 0: no unsafe exception handlers);
 * this object has no handlers at all. */
__asm__(".globl @feat.00\n.set @feat.00, 1");
#endif

void start(void) {
  DWORD version = 0;
  DWORD status = 0xBDBDBDBD;
  UINT failed = 0;
  if (TdGetApiVersion(&version) != TD_OK || version != TD_API_VERSION) failed |= 1;
  if (TdGetCommStatus(5, &status) != TDERR_BAD_TYPE || status != 0xBDBDBDBD) failed |= 2;
  if (TdSetCommStatus(TD_COMM_USB, 2) != TDERR_BAD_COMM_STATUS) failed |= 4;
  if (TdSetAppStatus(3, 0) != TDERR_BAD_APP_STATUS) failed |= 8;
  ExitProcess(failed);
}
