#!/usr/bin/env python3
"""Just enough of NTFS to find and change records in a test image: the boot
sector, the master file table's runs, update-sequence fixups, attributes and
file names. The tests use it to damage images on purpose and to check that
an image holds what it should; it trusts the images ntfs-3g made and is no
model of the reader under test.

  ntfs_image.py reused IMAGE MIN   fails unless MIN records in use were freed before
  ntfs_image.py mft-runs IMAGE MIN fails unless the MFT lies in MIN runs or more
  ntfs_image.py layout IMAGE       prints the boot sector's figures
"""
import struct
import sys

FILE_NAME = 0x30
DATA = 0x80
END = 0xFFFFFFFF
IN_USE = 1
DIRECTORY = 2
DOS_ONLY = 2
ROOT = 5
FIRST_USER = 24
STRIDE = 512  # update sequence stride, whatever the sector size


def ref(record, sequence):
    return record | (sequence << 48)


def runs(pairs):
    """(first cluster or None for a hole, length) of a mapping-pairs array."""
    out, lcn, at = [], 0, 0
    while at < len(pairs) and pairs[at]:
        head = pairs[at]
        nlen, noff = head & 0xF, head >> 4
        length = int.from_bytes(pairs[at + 1:at + 1 + nlen], "little")
        delta = int.from_bytes(pairs[at + 1 + nlen:at + 1 + nlen + noff], "little", signed=True)
        at += 1 + nlen + noff
        if noff:
            lcn += delta
            out.append((lcn, length))
        else:
            out.append((None, length))
    return out


class Attribute:
    def __init__(self, record, offset):
        self.offset = offset
        self.type, self.length, self.nonresident, name_len, name_off = struct.unpack_from("<IIBBH", record, offset)
        self.name = record[offset + name_off:offset + name_off + 2 * name_len].decode("utf-16-le")
        if self.nonresident:
            mp = struct.unpack_from("<H", record, offset + 0x20)[0]
            self.pairs_offset = offset + mp
            self.pairs = record[offset + mp:offset + self.length]
            self.size = struct.unpack_from("<Q", record, offset + 0x30)[0]
        else:
            vlen, voff = struct.unpack_from("<IH", record, offset + 0x10)
            self.value_offset = offset + voff
            self.value = record[offset + voff:offset + voff + vlen]
            self.size = vlen


class Record:
    def __init__(self, number, raw):
        self.number = number
        self.data = bytearray(raw)
        self.valid = raw[:4] == b"FILE" and self._unfix()
        if self.valid:
            self.sequence, _, self.first_attr, self.flags = struct.unpack_from("<HHHH", self.data, 0x10)
            self.base = struct.unpack_from("<Q", self.data, 0x20)[0] & ((1 << 48) - 1)

    def _usa(self):
        off, count = struct.unpack_from("<HH", self.data, 4)
        return off, count

    def _unfix(self):
        off, count = self._usa()
        if off + 2 * count > len(self.data) or (count - 1) * STRIDE > len(self.data):
            return False
        usn = self.data[off:off + 2]
        for i in range(1, count):
            end = i * STRIDE - 2
            if self.data[end:end + 2] != usn:
                return False
            self.data[end:end + 2] = self.data[off + 2 * i:off + 2 * i + 2]
        return True

    def raw(self):
        """The record as written on disk, sector ends replaced by the
        update sequence number again."""
        out = bytearray(self.data)
        off, count = self._usa()
        usn = out[off:off + 2]
        for i in range(1, count):
            end = i * STRIDE - 2
            out[off + 2 * i:off + 2 * i + 2] = out[end:end + 2]
            out[end:end + 2] = usn
        return bytes(out)

    @property
    def in_use(self):
        return self.valid and self.flags & IN_USE

    def attributes(self):
        at = self.first_attr
        while at + 8 <= len(self.data):
            kind = struct.unpack_from("<I", self.data, at)[0]
            if kind == END:
                return
            attr = Attribute(self.data, at)
            if attr.length == 0:
                return
            yield attr
            at += attr.length

    def names(self):
        """(parent record, name, offset of the file name value) of every
        name that is not a DOS-only alias."""
        for a in self.attributes():
            if a.type == FILE_NAME and not a.nonresident:
                parent = struct.unpack_from("<Q", a.value, 0)[0] & ((1 << 48) - 1)
                length, space = a.value[0x40], a.value[0x41]
                if space != DOS_ONLY:
                    yield parent, a.value[0x42:0x42 + 2 * length].decode("utf-16-le", "surrogatepass"), a.value_offset


class Volume:
    def __init__(self, path, writable=False):
        self.file = open(path, "r+b" if writable else "rb")
        boot = self.file.read(512)
        if boot[3:11] != b"NTFS    ":
            raise ValueError("%s: not an NTFS boot sector" % path)
        self.sector, spc = struct.unpack_from("<HB", boot, 0x0B)
        self.cluster = self.sector * spc
        self.total_sectors, self.mft_lcn = struct.unpack_from("<QQ", boot, 0x28)
        per = struct.unpack_from("<b", boot, 0x40)[0]
        self.record_size = per * self.cluster if per > 0 else 1 << -per
        self.mft_runs = [(self.mft_lcn, 1 << 40)]  # enough to read record 0
        mft = self.record(0)
        data = next(a for a in mft.attributes() if a.type == DATA and not a.name)
        self.mft_runs = runs(data.pairs)
        self.mft_size = data.size
        self.records = self.mft_size // self.record_size

    def offset(self, number):
        """Byte offset of a record in the image."""
        vbyte = number * self.record_size
        for lcn, length in self.mft_runs:
            if vbyte < length * self.cluster:
                return lcn * self.cluster + vbyte
            vbyte -= length * self.cluster
        raise IndexError("record %d past the MFT's runs" % number)

    def record(self, number):
        self.file.seek(self.offset(number))
        return Record(number, self.file.read(self.record_size))

    def write(self, rec, raw=None):
        self.file.seek(self.offset(rec.number))
        self.file.write(raw if raw is not None else rec.raw())

    def all(self):
        for n in range(self.records):
            yield self.record(n)

    def find(self, path):
        """The base record named by a "/"-separated path from the root, and
        every record that holds one of its names (an extension record does
        when an attribute list moved them there)."""
        children, holders = {}, {}
        for rec in self.all():
            if rec.in_use:
                owner = rec.base or rec.number
                for parent, name, _ in rec.names():
                    children.setdefault((parent, name), owner)
                    holders.setdefault(owner, []).append(rec.number)
        at = ROOT
        for part in path.strip("/").split("/"):
            at = children[(at, part)]
        return self.record(at), [self.record(n) for n in dict.fromkeys(holders.get(at, []))]


def main(argv):
    if argv[1] == "reused":
        vol = Volume(argv[2])
        reused = sum(1 for r in vol.all() if r.number >= FIRST_USER and r.in_use and r.sequence > 1)
        if reused < int(argv[3]):
            print("%s: only %d records in use were freed before" % (argv[2], reused), file=sys.stderr)
            return 1
        print("%s: %d records reused" % (argv[2], reused))
    elif argv[1] == "mft-runs":
        vol = Volume(argv[2])
        if len(vol.mft_runs) < int(argv[3]):
            print("%s: the MFT lies in %d runs only" % (argv[2], len(vol.mft_runs)), file=sys.stderr)
            return 1
        print("%s: the MFT lies in %d runs" % (argv[2], len(vol.mft_runs)))
    elif argv[1] == "layout":
        vol = Volume(argv[2])
        print("cluster %d record %d records %d mft runs %s" % (vol.cluster, vol.record_size, vol.records, vol.mft_runs))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
