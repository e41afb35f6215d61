"""Reads what the release tests check in a 32-bit PE file: its header time stamp and checksum,
its characteristics, its sections, the export directory's time stamp, the version resource and .gnu_debuglink."""

import struct

# The header's flag for a 32-bit program that can use addresses above 2 GiB.
LARGE_ADDRESS_AWARE = 0x0020


class PeFile:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("not an MZ file")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        (self.machine, count, self.timestamp, _, _, optional_size,
         self.characteristics) = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        if struct.unpack_from("<H", data, optional)[0] != 0x10B:
            raise ValueError("not a 32-bit PE file")
        self.checksum = struct.unpack_from("<I", data, optional + 64)[0]
        directories = optional + 96
        self.directories = [struct.unpack_from("<II", data, directories + 8 * i)
                            for i in range(struct.unpack_from("<I", data, optional + 92)[0])]
        self.sections = {}
        table = optional + optional_size
        for i in range(count):
            raw_name, vsize, vaddr, rsize, raw = struct.unpack_from("<8sIIII", data, table + 40 * i)
            name = raw_name.rstrip(b"\0").decode("ascii")
            if name.startswith("/"):  # a long name, kept in the string table
                symbols, nsymbols = struct.unpack_from("<II", data, pe + 12)
                strings = symbols + 18 * nsymbols + int(name[1:])
                name = data[strings:data.index(b"\0", strings)].decode("ascii")
            self.sections[name] = (vaddr, vsize, raw, rsize)

    def section_data(self, name):
        vaddr, vsize, raw, rsize = self.sections[name]
        return self.data[raw:raw + min(vsize, rsize)]

    def offset(self, rva):
        for vaddr, vsize, raw, rsize in self.sections.values():
            if vaddr <= rva < vaddr + max(vsize, rsize):
                return raw + rva - vaddr
        raise ValueError("address %#x is in no section" % rva)

    def export_timestamp(self):
        rva, _ = self.directories[0]
        return struct.unpack_from("<I", self.data, self.offset(rva) + 4)[0]

    def version_resource(self):
        """The raw VS_VERSIONINFO block of the first RT_VERSION resource, or None."""
        root_rva, _ = self.directories[2]
        if not root_rva:
            return None
        root = self.offset(root_rva)

        def entries(directory):
            named, ids = struct.unpack_from("<HH", self.data, directory + 12)
            for i in range(named + ids):
                yield struct.unpack_from("<II", self.data, directory + 16 + 8 * i)

        node = root
        for wanted in (16, None, None):  # type RT_VERSION, then the first name and language
            for ident, target in entries(node):
                if wanted is None or ident == wanted:
                    break
            else:
                return None
            if wanted is not None and not target & 0x80000000:
                return None
            node = root + (target & 0x7FFFFFFF)
        data_rva, size = struct.unpack_from("<II", self.data, node)
        start = self.offset(data_rva)
        return self.data[start:start + size]

    def debuglink(self):
        """(file name, CRC-32) of the .gnu_debuglink section, or None."""
        if ".gnu_debuglink" not in self.sections:
            return None
        content = self.section_data(".gnu_debuglink")
        end = content.index(b"\0")
        crc_at = (end + 4) & ~3
        return content[:end].decode("ascii"), struct.unpack_from("<I", content, crc_at)[0]


def parse_version_info(block):
    """VS_VERSIONINFO -> (fixed file info as a dict, {string name: value})."""

    def node(at):
        length, value_length, kind = struct.unpack_from("<HHH", block, at)
        key_end = at + 6
        while block[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = block[at + 6:key_end].decode("utf-16-le")
        value_at = (key_end + 2 + 3) & ~3
        value_size = value_length * 2 if kind == 1 else value_length
        children_at = (value_at + value_size + 3) & ~3
        return key, block[value_at:value_at + value_size], children_at, at + length

    def children(start, end):
        at = start
        while at < end:
            child = node(at)
            yield child
            at = (child[3] + 3) & ~3

    key, value, children_at, end = node(0)
    if key != "VS_VERSION_INFO":
        raise ValueError("not a VS_VERSION_INFO block: %r" % key)
    fields = struct.unpack_from("<13I", value)
    if fields[0] != 0xFEEF04BD:
        raise ValueError("no VS_FIXEDFILEINFO signature")
    fixed = {
        "file_version": (fields[2] >> 16, fields[2] & 0xFFFF, fields[3] >> 16, fields[3] & 0xFFFF),
        "product_version": (fields[4] >> 16, fields[4] & 0xFFFF, fields[5] >> 16,
                            fields[5] & 0xFFFF),
        "file_os": fields[8], "file_type": fields[9],
    }
    strings = {}
    for child_key, _, grand_at, child_end in children(children_at, end):
        if child_key != "StringFileInfo":
            continue
        for table_key, _, string_at, table_end in children(grand_at, child_end):
            strings["(table)"] = table_key
            for name, text, _, _ in children(string_at, table_end):
                strings[name] = text.decode("utf-16-le").rstrip("\0")
    return fixed, strings
