#!/usr/bin/env python3
"""Builds the folder-scan benchmark tree: about 1,000,000 files in 100,000
folders of mixed depth and fan-out, with some hard and symbolic links. The
same seed gives the same tree. Files are sparse: they have their sizes
without taking the disk space."""
import os
import random
import sys

FOLDERS = 100_000
FILES = 1_000_000


def build(top):
    rng = random.Random(12)
    os.makedirs(top)
    folders = [top]
    depths = [0]
    # Each new folder hangs under a random earlier one, favouring recent ones
    # so that some chains grow deep while other folders fan out wide.
    for i in range(1, FOLDERS):
        if rng.random() < 0.3:
            parent = len(folders) - 1 - min(int(rng.expovariate(0.5)), len(folders) - 1)
        else:
            parent = rng.randrange(len(folders))
        if depths[parent] >= 40:
            parent = rng.randrange(min(len(folders), 1000))
        path = os.path.join(folders[parent], "pasta%d" % i)
        os.mkdir(path)
        folders.append(path)
        depths.append(depths[parent] + 1)
    regular = []
    for i in range(FILES):
        folder = folders[rng.randrange(FOLDERS)]
        path = os.path.join(folder, "arquivo%d.dat" % i)
        if i % 500 == 7 and regular:
            os.link(regular[rng.randrange(len(regular))], path)
            continue
        if i % 400 == 3 and regular:
            os.symlink(regular[rng.randrange(len(regular))], path)
            continue
        fd = os.open(path, os.O_CREAT | os.O_WRONLY, 0o644)
        size = int(rng.paretovariate(1.2) * 2000) if rng.random() < 0.9 else 0
        os.ftruncate(fd, min(size, 1 << 30))
        os.close(fd)
        if len(regular) < 10_000:
            regular.append(path)
    # Links to folders, one of them back to the top: a walk that followed
    # them would never end.
    for i in range(200):
        os.symlink(folders[rng.randrange(FOLDERS)], os.path.join(folders[rng.randrange(FOLDERS)], "atalho%d" % i))
    os.symlink(top, os.path.join(folders[-1], "laco"))
    print("depth up to %d" % max(depths))


if __name__ == "__main__":
    build(sys.argv[1])
