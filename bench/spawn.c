/* Start-up driver for bench/suite.sh: starts a program COUNT times with
 * posix_spawn, one after the other, its standard output going to /dev/null,
 * and waits for each. No shell and no fork of a large process stands between
 * the runs, so the time is the program's own start, run and exit.
 *
 * usage: spawn COUNT PROGRAM [ARG...]
 * Exits 0 when every run was started; the programs' own exit statuses (a run
 * that matches nothing ends with one) are not the driver's business.
 */
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: spawn COUNT PROGRAM [ARG...]\n");
        return 2;
    }
    long count = strtol(argv[1], NULL, 10);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    for (long i = 0; i < count; ++i) {
        pid_t child;
        int error = posix_spawn(&child, argv[2], &actions, NULL, argv + 2, environ);
        if (error != 0) {
            fprintf(stderr, "spawn: %s: cannot start it (error %d)\n", argv[2], error);
            return 1;
        }
        int status;
        if (waitpid(child, &status, 0) < 0) {
            perror("spawn: waitpid");
            return 1;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return 0;
}
