// The HTTP module's file, built into every program that carries the core: a
// program copied on its own (onto a laptop, a stick) still identifies the
// oldest controllers. The bytes lie in the program's read-only data and are
// only read on the first status-page request (HttpModule.cpp).
#include "core/link/HttpModuleImage.h"

// QUELNET_HTTP_MODULE_IMAGE: the stripped module file, named by the build.
asm(R"(
    .pushsection .rodata.quelnet_http_module, "a", @progbits
    .balign 64
    .globl quelnet_http_module_begin
    .hidden quelnet_http_module_begin
quelnet_http_module_begin:
    .incbin ")" QUELNET_HTTP_MODULE_IMAGE R"("
    .globl quelnet_http_module_end
    .hidden quelnet_http_module_end
quelnet_http_module_end:
    .popsection
)");

extern "C" const char quelnet_http_module_begin[];
extern "C" const char quelnet_http_module_end[];

namespace quelnet {

QByteArrayView HttpModuleImage() {
    return QByteArrayView(quelnet_http_module_begin, quelnet_http_module_end - quelnet_http_module_begin);
}

} // namespace quelnet
