#pragma once

/** Marks a vector kernel to be built twice, for plain SSE2 and for AVX2, with the processor's
    own kind chosen when the library loads. Eight lanes do the same multiplies and adds as
    four, each rounded alone (the project's code is built without fused multiply-add), so both
    give the same bits. Elsewhere (other compilers, sanitizer builds) the plain build only.
*/
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(__clang__) && defined(__linux__) \
    && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define WENDREL_KERNEL_CLONES __attribute__ ((target_clones ("avx2", "default")))
#else
#define WENDREL_KERNEL_CLONES
#endif
