/*
 * Answers without contacting the manager; a null pointer is refused before any write.
 */
#include "tdapi.h"

extern "C" TDRESULT WINAPI TdGetApiVersion(DWORD* version) {
  if (version == nullptr) return TDERR_NULL_POINTER;
  *version = TD_API_VERSION;
  return TD_OK;
}
