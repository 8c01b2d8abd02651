// Runs a call where the permissions of files and folders apply: as this user, or, for root,
// whom no permission stops, in a child process as the user "nobody".
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// The call's result, 0 to 125; a child that could not become "nobody" gives 126, one that did
// not end by itself 127. The files the call needs must be open to others then.
template <class Call>
int withoutOwnRights(Call call) {
    if (::geteuid() != 0) {
        return call();
    }
    const pid_t child = ::fork();
    if (child == 0) {
        const bool asNobody =
            ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
        ::_exit(asNobody ? call() : 126);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)
               ? WEXITSTATUS(status)
               : 127;
}

}  // namespace testsupport
