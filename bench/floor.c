/* The floor for the whole-program benchmarks: the system calls that a careful
 * renaming tool cannot do without, and nothing else. It walks the current
 * directory once and, for every entry that matches the pattern, tests its
 * candidate names until one is free, moves the file there with a rename that
 * refuses to replace (or copies it, never replacing), and checks that the new
 * name exists. Names are built the way vornikat builds them, so both do the
 * same work on the same fixture.
 *
 * usage: floor [-p DIR] [-c|-m] PATTERN MODE [ARG]
 *   -p DIR   put the new names in DIR (default: the current directory)
 *   -c       copy instead of renaming; -m copy, then delete the source
 *   MODE     j DDD    base name + "." + DDD (one candidate)
 *            t        the running number (three digits at least) + "." +
 *                     the file's own extension, untested (a template)
 *            s        base name + "." + first free number 000..999
 *            h        as s, after one scan of the 1,000 numbers
 *            d TEXT   TEXT + first free letters A..ZZ + the own extension
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE 1
#endif

enum Transfer { Rename, Copy, Move };

static const char *destDir = "";
static enum Transfer transfer = Rename;
static char mode;
static const char *modeArg = "";
static int counter;
static int failures;

static int exists(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0;
}

static void split(const char *name, char *base, char *ext)
{
    const char *dot = strchr(name, '.');
    size_t baseLength = dot ? (size_t)(dot - name) : strlen(name);
    memcpy(base, name, baseLength);
    base[baseLength] = '\0';
    strcpy(ext, dot ? dot : "");
}

static void letters(int n, char *out)
{
    int q = n / 26, r = n % 26;
    if (q == 0) {
        out[0] = (char)('A' + r);
        out[1] = '\0';
    } else {
        out[0] = (char)('A' + q - 1);
        out[1] = (char)('A' + r);
        out[2] = '\0';
    }
}

static void highest_scan(const char *base)
{
    char path[4096];
    for (int n = 0; n <= 999; ++n) {
        snprintf(path, sizeof path, "%s%s.%03d", destDir, base, n);
        if (exists(path))
            counter = n;
    }
    ++counter;
}

/* The destination of one file in `out`, or 0 when every candidate is taken. */
static int destination(const char *name, char *out, size_t size)
{
    char base[256], ext[256], code[4];
    split(name, base, ext);
    switch (mode) {
    case 'j':
        snprintf(out, size, "%s%s.%s", destDir, base, modeArg);
        return !exists(out);
    case 't':
        snprintf(out, size, "%s%03d.%s", destDir, counter++, ext[0] ? ext + 1 : "");
        return 1;
    case 's':
    case 'h':
        for (int n = counter; n <= 999; ++n) {
            snprintf(out, size, "%s%s.%03d", destDir, base, n);
            if (!exists(out)) {
                counter = n + 1;
                return 1;
            }
        }
        return 0;
    case 'd':
        for (int n = counter; n <= 701; ++n) {
            letters(n, code);
            snprintf(out, size, "%s%s%s%s", destDir, modeArg, code, ext);
            if (!exists(out)) {
                counter = n + 1;
                return 1;
            }
        }
        return 0;
    }
    return 0;
}

static int copy_file(const char *from, const char *to)
{
    int in = open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return -1;
    int out = open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        close(in);
        return -1;
    }
    ssize_t n;
    while ((n = copy_file_range(in, NULL, out, NULL, 1 << 30, 0)) > 0) {
    }
    close(in);
    if (close(out) != 0 || n < 0) {
        unlink(to);
        return -1;
    }
    return 0;
}

static void handle(const char *name)
{
    char to[4096];
    if (!destination(name, to, sizeof to)) {
        ++failures;
        return;
    }
    int status = transfer == Rename
                     ? (int)syscall(SYS_renameat2, AT_FDCWD, name, AT_FDCWD, to, RENAME_NOREPLACE)
                     : copy_file(name, to);
    if (status == 0)
        status = exists(to) ? 0 : -1;
    if (status == 0 && transfer == Move)
        status = unlink(name);
    if (status != 0)
        ++failures;
}

int main(int argc, char **argv)
{
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        if (strcmp(argv[i], "-p") == 0 && i + 1 < argc) {
            static char dir[4096];
            snprintf(dir, sizeof dir, "%s/", argv[++i]);
            destDir = dir;
        } else if (strcmp(argv[i], "-c") == 0) {
            transfer = Copy;
        } else if (strcmp(argv[i], "-m") == 0) {
            transfer = Move;
        } else {
            break;
        }
    }
    if (argc - i < 2) {
        fprintf(stderr, "usage: floor [-p DIR] [-c|-m] PATTERN j DDD|t|s|h|d TEXT\n");
        return 2;
    }
    const char *pattern = argv[i];
    mode = argv[i + 1][0];
    if (argc - i > 2)
        modeArg = argv[i + 2];

    DIR *dir = opendir(".");
    if (!dir) {
        perror("floor: .");
        return 2;
    }
    struct dirent *entry;
    int scanned = 0;
    while ((entry = readdir(dir)) != NULL) {
        if (entry->d_name[0] == '.' || fnmatch(pattern, entry->d_name, 0) != 0)
            continue;
        if (mode == 'h' && !scanned) {
            char base[256], ext[256];
            split(entry->d_name, base, ext);
            highest_scan(base);
            scanned = 1;
        }
        handle(entry->d_name);
    }
    closedir(dir);
    if (failures)
        printf("floor: %d files not transferred\n", failures);
    return 0;
}
