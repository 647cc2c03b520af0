#!/usr/bin/env python3
"""Damaged copies of an intact image, one fault each, for the reader's
never-crash tests:

  damage_images.py IMAGE DIR

Every copy keeps the rest of the volume intact, so a reader that skips what
is broken still finds the other files. Faults are placed by name (through
ntfs_image.py), not by fixed offsets, so they follow the image's layout.
"""
import os
import random
import shutil
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ntfs_image  # noqa: E402


def break_fixup(vol, path):
    """The last bytes of a record's second sector no longer match its update
    sequence number: a torn write."""
    rec, _ = vol.find(path)
    raw = bytearray(rec.raw())
    raw[2 * ntfs_image.STRIDE - 2] ^= 0xFF
    vol.write(rec, bytes(raw))


def set_parent(vol, path, parent_path):
    """Every name of path's record now says parent_path holds it."""
    _, holders = vol.find(path)
    parent, _ = vol.find(parent_path)
    for rec in holders:
        for _, _, at in list(rec.names()):
            struct.pack_into("<Q", rec.data, at, ntfs_image.ref(parent.number, parent.sequence))
        vol.write(rec)


def attribute_length(vol, path, length):
    """The record's first attribute claims length bytes: 0 would loop a
    careless parser forever, a huge one runs past the record."""
    rec, _ = vol.find(path)
    struct.pack_into("<I", rec.data, rec.first_attr + 4, length)
    vol.write(rec)


def fixup_array_huge(vol):
    """The update sequence array claims to run far past the record: a
    reader that trusts its length reads beyond the buffer."""
    rec, _ = vol.find("Fotos/atalho")
    raw = bytearray(rec.raw())
    struct.pack_into("<H", raw, 6, 0xFFFF)
    vol.write(rec, bytes(raw))


def foreign_extension(vol):
    """carta.txt keeps its names in an extension record (its named stream
    filled the base record); that record now claims to extend leia-me.txt,
    whose attribute list does not name it."""
    _, holders = vol.find("Documentos/carta.txt")
    other, _ = vol.find("leia-me.txt")
    extension = next(r for r in holders if r.base)
    struct.pack_into("<Q", extension.data, 0x20, ntfs_image.ref(other.number, other.sequence))
    vol.write(extension)


def fixup_bad(vol):
    break_fixup(vol, "Documentos/carta.txt")
    break_fixup(vol, "Programas/Jogo/dados")  # a folder: its files lose their parent


def own_parent(vol):
    set_parent(vol, "Documentos/Contas", "Documentos/Contas")


def parent_loop(vol):
    # Férias already names Fotos as its parent.
    set_parent(vol, "Fotos", "Fotos/F\u00e9rias")


def parent_is_file(vol):
    set_parent(vol, "Programas/Jogo", "leia-me.txt")


def attribute_zero(vol):
    attribute_length(vol, "Documentos/Contas/luz.pdf", 0)


def attribute_huge(vol):
    attribute_length(vol, "Fotos/F\u00e9rias/praia.jpg", 0x7FFFFFF0)


def mft_beyond_end(vol):
    """The boot sector puts the MFT past the end of the volume."""
    clusters = vol.total_sectors * vol.sector // vol.cluster
    vol.file.seek(0x30)
    vol.file.write(struct.pack("<Q", clusters + 1000))


def mft_cut(vol):
    """The image ends a few records into the MFT, as a copy that stopped
    early would."""
    vol.file.truncate(vol.offset(30) + 100)


def boot_garbage(vol):
    rng = random.Random(21)
    vol.file.seek(0)
    vol.file.write(bytes(rng.randrange(256) for _ in range(vol.sector)))


DAMAGES = {
    "fixup-ruim": fixup_bad,
    "fixup-enorme": fixup_array_huge,
    "extensao-alheia": foreign_extension,
    "pai-de-si-mesmo": own_parent,
    "laco-de-pais": parent_loop,
    "pai-arquivo": parent_is_file,
    "atributo-zero": attribute_zero,
    "atributo-enorme": attribute_huge,
    "mft-fora-do-volume": mft_beyond_end,
    "mft-cortada": mft_cut,
    "boot-lixo": boot_garbage,
}


def main(image, out):
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    for name, damage in DAMAGES.items():
        copy = os.path.join(out, name + ".img")
        # The images are mostly holes; a plain copy would fill them.
        subprocess.run(["cp", "--sparse=always", image, copy], check=True)
        vol = ntfs_image.Volume(copy, writable=True)
        try:
            damage(vol)
        finally:
            vol.file.close()
    print("damaged copies: %d in %s" % (len(DAMAGES), out))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
