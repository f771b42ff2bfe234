/*
 * Builds one static record from the compile-time macros on first call.
 */
#include "src/build_info.h"

namespace kv {

const BuildInfo& buildInfo() {
  static const BuildInfo info{KV_APP_VER, KV_APP_VC,  KV_UPD_ON,
                              KV_UPD_TAG, KV_UPD_KEY, KV_UPD_BASE};
  return info;
}

}  // namespace kv
