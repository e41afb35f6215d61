"""A checked folder as tables of texts, as the producer means them: each file's data lines read
by the exact rule (patterns.py), doubled quotes read once, Windows-1250 decoded. The ground for
--csv and --sqlite."""

from collections import namedtuple

from . import formats as f
from .folder import check_folder, read_file

# faults and warnings: lists of lines.Fault; files: file name -> list of (line number, [texts])
Folder = namedtuple("Folder", "faults warnings files")


def read_tables(folder):
    """The folder's faults, warnings and the texts of every line that could be read whole."""
    warnings = []
    faults = check_folder(folder, warnings=warnings)
    files = {}
    for file_format in f.FILES:
        read = read_file(folder, file_format, [])
        if read is None:
            files[file_format.name] = []
            continue
        width = len(file_format.columns)
        files[file_format.name] = [(number, values) for number, raw, values in read.rows
                                   if len(values) == width and None not in values]
    return Folder(faults, warnings, files)
