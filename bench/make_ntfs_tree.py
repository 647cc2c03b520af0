#!/usr/bin/env python3
"""Fills a mounted NTFS volume for the MFT benchmark: FILES files in
FOLDERS folders three levels deep, most files empty, one in four with a size
(some resident, some not). Every creation is a round trip through FUSE, so
several processes create at once, each its own share of the top folders.

  make_ntfs_tree.py DIR [FILES] [FOLDERS] [PROCESSES]
"""
import multiprocessing
import os
import sys
import time

TOP = 100


def fill(args):
    top, files, folders, share, shares = args
    per_top = folders // TOP
    per_folder = files // folders
    made = 0
    for t in range(share, TOP, shares):
        first = os.path.join(top, "pasta%03d" % t)
        os.mkdir(first)
        for s in range(per_top):
            # Half of the folders one level further down, for some depth.
            sub = os.path.join(first, "sub%03d" % (s - 1), "fundo%03d" % s) if s % 2 else os.path.join(first, "sub%03d" % s)
            os.mkdir(sub)
            fd = os.open(sub, os.O_RDONLY | os.O_DIRECTORY)
            try:
                for i in range(per_folder):
                    f = os.open("arquivo%04d.dat" % i, os.O_CREAT | os.O_WRONLY, 0o644, dir_fd=fd)
                    if i % 4 == 0:
                        os.ftruncate(f, (t * 7919 + s * 104729 + i * 37) % 20000)
                    os.close(f)
                    made += 1
            finally:
                os.close(fd)
    return made


def main(top, files=1_000_000, folders=10_000, processes=4):
    started = time.time()
    jobs = [(top, files, folders, k, processes) for k in range(processes)]
    with multiprocessing.Pool(processes) as pool:
        made = sum(pool.map(fill, jobs))
    print("%d files in %d folders made in %.0f s" % (made, folders, time.time() - started))


if __name__ == "__main__":
    main(sys.argv[1], *(int(a) for a in sys.argv[2:]))
