/* The floor for the whole-program benchmarks: the system calls that a careful
 * renaming tool cannot do without, and nothing else. It walks the current
 * directory once and, for every entry that matches the pattern, tests its
 * candidate names until one is free, moves the file there with a rename that
 * refuses to replace (or copies it, never replacing), and checks that the new
 * name exists. Names are built the way vornikat builds them, so both do the
 * same work on the same fixture.
 *
 * usage: floor [-p DIR] [-c|-m] [-f] [-i] PATTERN MODE [ARG]
 *   -p DIR   put the new names in DIR (default: the current directory)
 *   -c       copy instead of renaming; -m copy, then delete the source
 *   -f       with -c or -m: flush the copy and its folder to storage before
 *            going on (a move owes both before it deletes the source)
 *   -i       compare names as DOS does, ignoring case: list the destination
 *            folder once into a hash set of upper-cased names, and take a
 *            candidate as free only when the set lacks it and a stat finds
 *            nothing; each new name joins the set
 *   MODE     j DDD    base name + "." + DDD (one candidate)
 *            t        the running number (three digits at least) + "." +
 *                     the file's own extension, untested (a template)
 *            s        base name + "." + first free number 000..999
 *            h        as s, after one scan of the 1,000 numbers
 *            d TEXT   TEXT + first free letters A..ZZ + the own extension
 */
#define _GNU_SOURCE
#include <ctype.h>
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
static int flushes;
static int foldCase;

static int exists(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0;
}

/* The names of the destination folder, upper-cased, in an open-addressed set. */
static char **names;
static size_t namesSize, namesUsed;

static size_t name_hash(const char *name)
{
    size_t h = 14695981039346656037u;
    for (; *name; ++name)
        h = (h ^ (unsigned char)toupper((unsigned char)*name)) * 1099511628211u;
    return h;
}

static int same_folded(const char *a, const char *b)
{
    for (; *a && *b; ++a, ++b)
        if (toupper((unsigned char)*a) != toupper((unsigned char)*b))
            return 0;
    return *a == *b;
}

static size_t name_position(const char *name)
{
    size_t i = name_hash(name) & (namesSize - 1);
    while (names[i] && !same_folded(names[i], name))
        i = (i + 1) & (namesSize - 1);
    return i;
}

static void add_name(const char *name)
{
    if ((namesUsed + 1) * 2 > namesSize) {
        char **old = names;
        size_t oldSize = namesSize;
        namesSize = namesSize ? namesSize * 2 : 1024;
        names = calloc(namesSize, sizeof *names);
        for (size_t i = 0; i < oldSize; ++i)
            if (old[i])
                names[name_position(old[i])] = old[i];
        free(old);
    }
    size_t i = name_position(name);
    if (!names[i]) {
        names[i] = strdup(name);
        ++namesUsed;
    }
}

static void list_names(const char *dirPath)
{
    names = calloc(namesSize = 1024, sizeof *names);
    DIR *dir = opendir(*dirPath ? dirPath : ".");
    struct dirent *entry;
    while (dir && (entry = readdir(dir)) != NULL)
        if (entry->d_name[0] != '.')
            add_name(entry->d_name);
    if (dir)
        closedir(dir);
}

static const char *last_component(const char *path)
{
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

/* Whether a candidate is taken: with -i the set answers first. */
static int taken(const char *path)
{
    if (foldCase && names[name_position(last_component(path))])
        return 1;
    return exists(path);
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
        return !taken(out);
    case 't':
        snprintf(out, size, "%s%03d.%s", destDir, counter++, ext[0] ? ext + 1 : "");
        return 1;
    case 's':
    case 'h':
        for (int n = counter; n <= 999; ++n) {
            snprintf(out, size, "%s%s.%03d", destDir, base, n);
            if (!taken(out)) {
                counter = n + 1;
                return 1;
            }
        }
        return 0;
    case 'd':
        for (int n = counter; n <= 701; ++n) {
            letters(n, code);
            snprintf(out, size, "%s%s%s%s", destDir, modeArg, code, ext);
            if (!taken(out)) {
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
    int flushed = !flushes || fsync(out) == 0;
    if (close(out) != 0 || n < 0 || !flushed) {
        unlink(to);
        return -1;
    }
    return 0;
}

static int sync_folder(const char *path)
{
    char folder[4096];
    snprintf(folder, sizeof folder, "%s", path);
    char *slash = strrchr(folder, '/');
    if (slash)
        *slash = '\0';
    else
        strcpy(folder, ".");
    int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    int status = fsync(fd);
    close(fd);
    return status;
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
    if (status == 0 && flushes && transfer != Rename)
        status = sync_folder(to);
    if (status == 0 && transfer == Move)
        status = unlink(name);
    if (status == 0 && foldCase)
        add_name(last_component(to));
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
        } else if (strcmp(argv[i], "-f") == 0) {
            flushes = 1;
        } else if (strcmp(argv[i], "-i") == 0) {
            foldCase = 1;
        } else {
            break;
        }
    }
    if (argc - i < 2) {
        fprintf(stderr, "usage: floor [-p DIR] [-c|-m] [-f] [-i] PATTERN j DDD|t|s|h|d TEXT\n");
        return 2;
    }
    const char *pattern = argv[i];
    mode = argv[i + 1][0];
    if (argc - i > 2)
        modeArg = argv[i + 2];

    if (foldCase)
        list_names(destDir);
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
