#!/usr/bin/env python3
"""Fills a freshly made NTFS volume, mounted through ntfs-3g with
streams_interface=xattr, special_files=wsl and compression, with the cases a
reader of the master file table must get right.

  fill_image.py casos-antes DIR   first mount: files that are then deleted
  fill_image.py casos DIR         second mount: everything the scan sees
  fill_image.py simples DIR       a small volume for quick and damaged tests

The "casos" volume is filled in two mounts so that the second one reuses the
records that the first one freed. Big files are sparse: their sizes reach the
pruning threshold (64 MiB) without taking the space, so the pruned tree keeps
real folders instead of one root node.
"""
import os
import shutil
import struct
import sys

MIB = 1 << 20

# Windows attribute bits and reparse tags, as ntfs-3g takes them in its
# system.* extended attributes.
ATTR_DIRECTORY = 0x10
ATTR_COMPRESSED = 0x800
TAG_MOUNT_POINT = 0xA0000003
TAG_SYMLINK = 0xA000000C
SYMLINK_RELATIVE = 1


def sized(path, size, dir_fd=None):
    """A file of the given size; the part past what is written is a hole."""
    fd = os.open(path, os.O_CREAT | os.O_WRONLY | os.O_TRUNC, 0o644, dir_fd=dir_fd)
    try:
        if size:
            os.ftruncate(fd, size)
    finally:
        os.close(fd)


def text(path, data):
    with open(path, "wb") as f:
        f.write(data)


def reparse(tag, substitute, printed, flags=None):
    """A reparse buffer as Windows writes it for links and junctions."""
    sub = substitute.encode("utf-16-le")
    pr = printed.encode("utf-16-le")
    body = struct.pack("<HHHH", 0, len(sub), len(sub) + 2, len(pr))
    if flags is not None:
        body += struct.pack("<I", flags)
    body += sub + b"\0\0" + pr + b"\0\0"
    return struct.pack("<IHH", tag, len(body), 0) + body


def windows_link(path, target, folder):
    """A symbolic link stored as Windows stores it (a reparse point on an
    empty file or folder), not in ntfs-3g's own format, which Windows would
    list as a plain file."""
    if folder:
        os.mkdir(path)
    else:
        sized(path, 0)
    os.setxattr(path, "system.ntfs_reparse_data", reparse(TAG_SYMLINK, target, target, SYMLINK_RELATIVE))


def junction(path, target):
    os.mkdir(path)
    os.setxattr(path, "system.ntfs_reparse_data", reparse(TAG_MOUNT_POINT, "\\??\\C:\\" + target, "C:\\" + target))


def deep_chain(top, depth):
    """top/d/d/.../d, depth folders named d below top: the whole path is far
    longer than PATH_MAX. ntfs-3g resolves every call from the root, so the
    chain grows from the bottom up beside top, each step moving the chain
    made so far into a new folder, and every call stays two levels deep."""
    os.mkdir(top)
    below = None
    for level in range(depth, 0, -1):
        here = os.path.join(top, "..", "nivel%d" % level)
        os.mkdir(here)
        if below is not None:
            os.rename(below, os.path.join(here, "d"))
        if level == depth:
            sized(os.path.join(here, "fundo.bin"), 100 * MIB)
        if level % 500 == 0:
            sized(os.path.join(here, "nivel%d.txt" % level), level)
        if level == depth // 2:
            sized(os.path.join(here, "meio.bin"), 3 * MIB)
        below = here
    os.rename(below, os.path.join(top, "d"))


def many_files(folder, count):
    """A folder of count entries, most of them empty (each size costs a
    call through FUSE), the others from a few bytes to a few clusters, so
    that both resident and non-resident data occur."""
    os.mkdir(folder)
    fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
    try:
        for i in range(count):
            sized("arquivo%05d.dat" % i, (i * 37) % 3001 if i % 4 == 0 else 0, dir_fd=fd)
    finally:
        os.close(fd)
    sized(os.path.join(folder, "grande.bin"), 80 * MIB)


def fragmented(path, blocks):
    """Data and holes in turn: every block is a run of its own, far more runs
    than one record holds, so the data attribute spreads over extension
    records named by an attribute list."""
    fd = os.open(path, os.O_CREAT | os.O_WRONLY, 0o644)
    try:
        block = b"q" * 4096
        for i in range(blocks):
            os.pwrite(fd, block, i * 8192)
    finally:
        os.close(fd)


def casos_antes(top):
    # Records freed here are taken again by the second mount.
    tmp = os.path.join(top, "temporaria")
    os.mkdir(tmp)
    for i in range(40):
        sub = os.path.join(tmp, "sub%02d" % i)
        os.mkdir(sub)
        for j in range(100):
            sized(os.path.join(sub, "apagar%03d.tmp" % j), j * 50)
    text(os.path.join(top, "movido.txt"), b"mudou de pasta")
    for i in range(40):
        sub = os.path.join(tmp, "sub%02d" % i)
        for j in range(100):
            os.unlink(os.path.join(sub, "apagar%03d.tmp" % j))
        os.rmdir(sub)
    os.rmdir(tmp)


def casos(top):
    p = lambda *parts: os.path.join(top, *parts)
    text(p("raiz.txt"), b"na raiz\n")
    deep_chain(p("profunda"), 2000)
    many_files(p("muitos"), 50_000)

    # One file under three names in two folders: each name counts.
    os.makedirs(p("ligacoes", "a"))
    os.makedirs(p("ligacoes", "b"))
    sized(p("ligacoes", "a", "original.bin"), 70 * MIB)
    os.link(p("ligacoes", "a", "original.bin"), p("ligacoes", "a", "outro nome.bin"))
    os.link(p("ligacoes", "a", "original.bin"), p("ligacoes", "b", "ligado.bin"))

    # Links of every kind point at 140 MiB and more; none of it counts here.
    os.mkdir(p("atalhos"))
    windows_link(p("atalhos", "para arquivo"), "..\\ligacoes\\a\\original.bin", folder=False)
    windows_link(p("atalhos", "para pasta"), "..\\ligacoes", folder=True)
    junction(p("atalhos", "juncao"), "ligacoes")
    os.symlink("../ligacoes/a", p("atalhos", "ligacao wsl"))
    text(p("atalhos", "leia.txt"), b"so links aqui")

    os.mkdir(p("esparsos"))
    fd = os.open(p("esparsos", "buracos.bin"), os.O_CREAT | os.O_WRONLY, 0o644)
    os.pwrite(fd, b"inicio", 0)
    os.pwrite(fd, b"fim", 90 * MIB - 3)
    os.close(fd)
    fragmented(p("esparsos", "fragmentado.bin"), 3000)

    os.mkdir(p("comprimida"))
    os.setxattr(p("comprimida"), "system.ntfs_attrib", struct.pack("<I", ATTR_DIRECTORY | ATTR_COMPRESSED))
    text(p("comprimida", "texto.txt"), b"quorvex comprime este texto repetido. " * 100_000)
    sized(p("comprimida", "vazio comprimido.bin"), 66 * MIB)

    # Named streams are no part of a file's size.
    os.mkdir(p("fluxos"))
    text(p("fluxos", "documento.txt"), b"o fluxo principal tem 34 bytes...\n")
    os.setxattr(p("fluxos", "documento.txt"), "user.resumo", b"r" * 60_000)
    os.setxattr(p("fluxos", "documento.txt"), "user.zona", b"[ZoneTransfer]\nZoneId=3\n")
    os.setxattr(p("fluxos"), "user.pasta", b"fluxo de uma pasta")

    # Names beyond the BMP are surrogate pairs on disk.
    os.makedirs(p("unicode", "\U0001D11E partitura"))
    sized(p("unicode", "\U0001D11E partitura", "m\u00fasica \U0001F600.mp3"), 75 * MIB)
    text(p("unicode", "A\u00e7\u00e3o \u00e9 \u00f3tima.txt"), "conteúdo".encode())
    text(p("unicode", "\U0001F4C1\U0001F4C2.txt"), b"x" * 1234)

    # A Windows short name is a second file name record of the same file.
    os.mkdir(p("nomes curtos"))
    long_name = p("nomes curtos", "Relatorio anual de despesas.xlsx")
    text(long_name, b"planilha" * 300)
    os.setxattr(long_name, "system.ntfs_dos_name", b"RELATO~1.XLS")

    # Records freed by the first mount are taken again here.
    os.mkdir(p("reusados"))
    for i in range(3000):
        sized(p("reusados", "novo%04d.dat" % i), i)
    os.rename(p("movido.txt"), p("reusados", "movido.txt"))

    os.mkdir(p("vazia"))


def simples(top):
    p = lambda *parts: os.path.join(top, *parts)
    os.makedirs(p("Documentos", "Contas"))
    text(p("Documentos", "carta.txt"), b"Prezado senhor,\n" * 40)
    text(p("Documentos", "Contas", "luz.pdf"), b"%PDF" + b"0" * 5000)
    sized(p("Documentos", "Contas", "arquivo morto.zip"), 65 * MIB)
    os.makedirs(p("Fotos", "F\u00e9rias"))
    sized(p("Fotos", "F\u00e9rias", "v\u00eddeo.mp4"), 70 * MIB)
    text(p("Fotos", "F\u00e9rias", "praia.jpg"), b"\xff\xd8" + b"j" * 3000)
    os.link(p("Fotos", "F\u00e9rias", "praia.jpg"), p("Documentos", "praia.jpg"))
    windows_link(p("Fotos", "atalho"), "F\u00e9rias\\v\u00eddeo.mp4", folder=False)
    os.setxattr(p("Documentos", "carta.txt"), "user.extra", b"e" * 4000)
    os.makedirs(p("Programas", "Jogo", "dados"))
    for i in range(30):
        sized(p("Programas", "Jogo", "dados", "nivel%02d.pak" % i), 1000 * i)
    text(p("leia-me.txt"), b"imagem simples\n")
    fragment_mft(p("Programas", "Jogo", "extra"), p("enchimento"))


def fragment_mft(folder, filler):
    """Fills the volume to the last cluster, the zone kept for the MFT
    included, frees every other filler file and only then creates files:
    the MFT grows into the holes and ends up in many runs."""
    os.mkdir(filler)
    chunk = b"\xaa" * (16 << 10)
    made = 0
    while True:
        try:
            with open(os.path.join(filler, "%05d" % made), "wb") as f:
                f.write(chunk)
        except OSError:
            break
        made += 1
    for i in range(0, made, 2):
        os.unlink(os.path.join(filler, "%05d" % i))
    os.mkdir(folder)
    for i in range(800):
        sized(os.path.join(folder, "parte%03d.dat" % i), i % 7)
    shutil.rmtree(filler)


if __name__ == "__main__":
    kind, top = sys.argv[1], sys.argv[2]
    {"casos-antes": casos_antes, "casos": casos, "simples": simples}[kind](top)
