/* The least file work a one-shot lookup does, as a yardstick for whole-process timings: reads the
 * list once, writes the records of each prefecture to a file of their own in a folder beside the
 * list, prints the records of one code, then removes the files and the folder.
 *
 *   miltea_least_work JIGYOSYO.CSV CODE
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* Japan's 47 prefectures fit. Lines of a 65th group would go to no file, though the code search
   still reads them. */
enum { MaxGroups = 64 };

/* name points into the list buffer without a terminating zero, so it needs nameLength and the
   buffer must outlive the group. bytes is the group's own heap block. */
struct Group {
    const char* name;
    size_t nameLength;
    char* bytes;
    size_t size;
    size_t capacity;
};

/* The field'th comma-separated field of the line, its quotes left out. */
static const char* Field(const char* line, const char* end, int field, size_t* length) {
    /* A line with too few fields leaves line at end, which gives length 0. */
    for (int i = 0; i < field && line < end; ++i) {
        const char* comma = memchr(line, ',', (size_t)(end - line));
        line = comma ? comma + 1 : end;
    }
    const char* comma = memchr(line, ',', (size_t)(end - line));
    const char* stop = comma ? comma : end;
    if (stop - line >= 2 && *line == '"') {
        ++line;
        --stop;
    }
    *length = (size_t)(stop - line);
    return line;
}

static void Append(struct Group* group, const char* bytes, size_t size) {
    /* Doubling the needed size keeps reallocations few: a first 200 bytes give capacity 400, the
       next 200 fit, and a third 200 raise it to 1200. The first call passes NULL, which realloc
       treats as malloc. */
    if (group->size + size > group->capacity) {
        group->capacity = (group->size + size) * 2;
        group->bytes = realloc(group->bytes, group->capacity);
        if (!group->bytes) {
            exit(2);
        }
    }
    memcpy(group->bytes + group->size, bytes, size);
    group->size += size;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s LIST CODE\n", argv[0]);
        return 2;
    }
    const int fd = open(argv[1], O_RDONLY);
    struct stat status;
    if (fd < 0 || fstat(fd, &status) != 0) {
        return 2;
    }
    /* The extra byte keeps the size above zero for an empty file, where malloc(0) may return NULL. */
    char* list = malloc((size_t)status.st_size + 1);
    if (!list) {
        return 2;
    }
    ssize_t got = 0;
    /* One read may return fewer bytes than asked, so it repeats; 0 before the full size means the
       file got shorter and counts as failure. */
    while (got < status.st_size) {
        const ssize_t n = read(fd, list + got, (size_t)(status.st_size - got));
        if (n <= 0) {
            return 2;
        }
        got += n;
    }
    close(fd);

    struct Group groups[MaxGroups];
    int groupCount = 0;
    const size_t codeLength = strlen(argv[2]);
    const char* end = list + got;
    for (const char* line = list; line < end;) {
        const char* feed = memchr(line, '\n', (size_t)(end - line));
        const char* next = feed ? feed + 1 : end;
        size_t length = 0;
        const char* prefecture = Field(line, next, 3, &length);
        int g = 0;
        while (g < groupCount && (groups[g].nameLength != length || memcmp(groups[g].name, prefecture, length) != 0)) {
            ++g;
        }
        /* g equals the old count when no name matched. Raising groupCount lets the new group pass
           the next test, so its first line is stored too. */
        if (g == groupCount && groupCount < MaxGroups) {
            groups[groupCount++] = (struct Group){prefecture, length, NULL, 0, 0};
        }
        if (g < groupCount) {
            Append(&groups[g], line, (size_t)(next - line));
        }
        size_t fieldLength = 0;
        const char* code = Field(line, next, 7, &fieldLength);
        if (fieldLength == codeLength && memcmp(code, argv[2], codeLength) == 0) {
            fwrite(line, 1, (size_t)(next - line), stdout);
        }
        line = next;
    }

    char folder[4096];
    snprintf(folder, sizeof folder, "%s.prefectures", argv[1]);
    /* A folder that already exists will do; other failures show at the first open below. */
    mkdir(folder, 0755);
    char path[8192];
    for (int g = 0; g < groupCount; ++g) {
        snprintf(path, sizeof path, "%s/%.*s.dat", folder, (int)groups[g].nameLength, groups[g].name);
        const int out = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || write(out, groups[g].bytes, groups[g].size) != (ssize_t)groups[g].size) {
            return 2;
        }
        close(out);
    }
    /* rmdir removes only an empty folder, so the files go first. The list is freed last because
       the paths are built from names inside it. */
    for (int g = 0; g < groupCount; ++g) {
        snprintf(path, sizeof path, "%s/%.*s.dat", folder, (int)groups[g].nameLength, groups[g].name);
        unlink(path);
        free(groups[g].bytes);
    }
    rmdir(folder);
    free(list);
    return 0;
}
