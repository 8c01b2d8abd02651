// Makes chosen system calls answer otherwise in this process from now on (a seccomp filter):
// for a child process that checks how the code behaves where a call is missing, or that it
// never makes one. Only for a child made for the purpose: the filter cannot be taken back.
#pragma once

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace testsupport {

#if defined(__x86_64__)
inline constexpr std::uint32_t kSyscallArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
inline constexpr std::uint32_t kSyscallArch = AUDIT_ARCH_AARCH64;
#else
inline constexpr std::uint32_t kSyscallArch = 0;  // no filter for this architecture
#endif

// Each call numbered in `calls` gets `action` (SECCOMP_RET_ERRNO | ENOSYS,
// SECCOMP_RET_KILL_PROCESS, ...); every other call goes through. False when no filter can be
// had here.
inline bool filterSyscalls(std::initializer_list<std::uint32_t> calls, std::uint32_t action) {
    if (kSyscallArch == 0) {
        return false;
    }
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kSyscallArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    // Each listed call jumps to the last statement; the one before lets the rest through.
    std::uint8_t left = static_cast<std::uint8_t>(calls.size());
    for (const std::uint32_t call : calls) {
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call, left, 0));
        --left;
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, action));
    sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace testsupport
