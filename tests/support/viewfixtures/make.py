#!/usr/bin/env python3
"""Writes the view fixtures into a folder with their manifest.

    make.py OUTDIR

Every other module of this folder defines make(out) -> rows, each row
(file name, class, detail):
  read      the file is read; detail "WIDTHxHEIGHT" of the upright picture,
            then " corrected" when the image library the print used before
            read it wrong, so that the decoder reads it differently
  damaged   refused as damaged or truncated; detail says how ("scans": a
            progressive JPEG of more scans than the decoder takes)
  foreign   refused as not a JPEG, PNG or TIFF file
  layout    refused as a layout the decoder cannot read; detail names it
  budget    refused for its declared size; detail "WIDTHxHEIGHT" as
            declared, then " whole" when decoding holds the whole picture
            whatever size is asked for, so that reduced reads are refused too
  oriented  read upright; detail "WIDTHxHEIGHT" (corners are red, green,
            blue and white clockwise from the top left)
The manifest is OUTDIR/manifest.tsv, one tab-separated row per file.
"""
import importlib
import pathlib
import sys


def main():
    out = pathlib.Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    here = pathlib.Path(__file__).resolve().parent
    sys.path.insert(0, str(here))
    rows = []
    for module in sorted(p.stem for p in here.glob("*.py") if p.stem != "make"):
        rows += importlib.import_module(module).make(out)
    names = [row[0] for row in rows]
    duplicates = {n for n in names if names.count(n) > 1}
    if duplicates:
        sys.exit("fixture names used twice: " + ", ".join(sorted(duplicates)))
    with open(out / "manifest.tsv.part", "w") as manifest:
        for name, kind, detail in rows:
            manifest.write(f"{name}\t{kind}\t{detail}\n")
    (out / "manifest.tsv.part").replace(out / "manifest.tsv")


if __name__ == "__main__":
    main()
