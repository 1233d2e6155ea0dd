/* Fixture maker for bench/suite.sh: creates COUNT small files in DIR, named by
 * a printf format that takes one number, FIRST, FIRST+1, ...
 *
 * usage: make_files DIR FORMAT FIRST COUNT [BYTES]
 * A FORMAT with %s instead of a number conversion gets the number spelled in
 * five letters (0 is AAAAA, 1 AAAAB, ...), for names of letters only such as
 * DOCAAAAB.TXT.
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 5) {
        fprintf(stderr, "usage: make_files DIR FORMAT FIRST COUNT [BYTES]\n");
        return 2;
    }
    if (chdir(argv[1]) != 0) {
        perror(argv[1]);
        return 1;
    }
    long first = strtol(argv[3], NULL, 10), count = strtol(argv[4], NULL, 10);
    size_t bytes = argc > 5 ? (size_t)strtoul(argv[5], NULL, 10) : 64;
    char *content = malloc(bytes + 1);
    if (!content)
        return 1;
    memset(content, 'x', bytes);
    char name[256];
    int spelled = strstr(argv[2], "%s") != NULL;
    for (long n = first; n < first + count; ++n) {
        if (spelled) {
            char letters[6] = "AAAAA";
            for (long rest = n, i = 4; i >= 0 && rest > 0; --i, rest /= 26)
                letters[i] = (char)('A' + rest % 26);
            snprintf(name, sizeof name, argv[2], letters);
        } else {
            snprintf(name, sizeof name, argv[2], n);
        }
        int fd = open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0 || write(fd, content, bytes) != (ssize_t)bytes || close(fd) != 0) {
            perror(name);
            return 1;
        }
    }
    free(content);
    return 0;
}
