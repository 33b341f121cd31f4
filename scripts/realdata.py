#!/usr/bin/env python3
"""The checks behind scripts/realdata.sh.

    realdata.py BINARY DIR MANPAGES

Takes the files that realdata.sh extracted under DIR/root, makes each one's
code page variants with iconv under DIR/work, and for each variant checks
varnopel-split against the usual tools:

  detected    --detect names the code page the variant is in (nkf --guess beside it)
  byte-exact  --files 3 (fewer for fewer lines), the pieces joined in number order, give the input
              byte for byte ("marks": they do once the byte-order mark at the
              head of each piece is taken off, the one of the input kept)
  reverse     --reverse, decoded to UTF-8 by iconv, is `tac` of the variant so
              decoded
  sort        (UTF-8 and UTF-16, whose characters need no mapping) --sort asc
              --order dictionary, decoded, is `LC_ALL=C sort` of the text
  csv         (mecab-ipadic) --csv --detect counts the records Python's csv reads
"""
import csv
import gzip
import io
import os
import random
import shutil
import subprocess
import sys
from pathlib import Path

MARKS = {"UTF-8": b"\xef\xbb\xbf", "UTF-16LE": b"\xff\xfe", "UTF-16BE": b"\xfe\xff"}
# name: iconv code page, with a byte-order mark, what --detect should say
VARIANTS = {
    "eucjp": ("EUC-JP", False, "EUCJP"),
    "cp932": ("CP932", False, "SJIS"),
    "jis": ("ISO-2022-JP", False, "JIS"),
    "utf8": ("UTF-8", False, "UTF8"),
    "utf8-bom": ("UTF-8", True, "UTF8"),
    "utf16le": ("UTF-16LE", False, "UTF16LE"),
    "utf16le-bom": ("UTF-16LE", True, "UTF16LE"),
    "utf16be": ("UTF-16BE", False, "UTF16BE"),
    "utf16be-bom": ("UTF-16BE", True, "UTF16BE"),
}
# The manual pages are many and small: fewer variants each.
MAN_VARIANTS = ["utf8", "eucjp", "cp932", "utf16le-bom"]
NKF = {"EUC-JP": "EUCJP", "Shift_JIS": "SJIS", "CP932": "SJIS", "ISO-2022-JP": "JIS", "UTF-8": "UTF8",
       "UTF-16": "UTF16", "UTF-16LE": "UTF16LE", "UTF-16BE": "UTF16BE", "ASCII": "ANSI"}


def run(args, data=None, env=None):
    return subprocess.run(args, input=data, capture_output=True, timeout=900, env=env)


def iconv(data, source, target):
    """The bytes converted, or None and iconv's complaint."""
    r = run(["iconv", "-f", source, "-t", target], data)
    if r.returncode != 0:
        return None, r.stderr.decode(errors="replace").strip().splitlines()[-1:]
    return r.stdout, None


def sources(root, manpages):
    """(name, bytes, code page, is CSV) of each file to check."""
    found = []
    for path in sorted(root.glob("usr/share/skk/SKK-JISYO.*")) + sorted(root.glob("usr/share/edict/*")):
        found.append((path.name, path.read_bytes(), "EUC-JP", False))
    for path in sorted(root.glob("usr/share/mecab/dic/ipadic/*.csv")):
        found.append((path.name, path.read_bytes(), "EUC-JP", True))
    pages = sorted(root.glob("usr/share/man/ja*/**/*.gz"))
    for path in random.Random(1).sample(pages, min(manpages, len(pages))):
        found.append((path.name[:-3], gzip.decompress(path.read_bytes()), "UTF-8", False))
    return found


def split(binary, path, out, *options):
    """The files one run writes, in number order, or None and its message."""
    shutil.rmtree(out, ignore_errors=True)
    out.mkdir(parents=True)
    r = run([binary, "--quiet", "--force", "--out", str(out), *options, str(path)])
    if r.returncode != 0:
        return None, r.stderr.decode(errors="replace").strip()
    number = lambda p: int(p.stem.rsplit("-", 1)[-1]) if p.stem.rsplit("-", 1)[-1].isdigit() else 0
    return [p.read_bytes() for p in sorted(out.iterdir(), key=number)], None


def decoded(data, code):
    """Written text back in UTF-8, without a mark; None when it does not decode."""
    for mark in MARKS.values():
        if data.startswith(mark) and (code in MARKS or mark == MARKS["UTF-8"]):
            data = data[len(mark):]
            break
    text, _ = iconv(data, code, "UTF-8")
    return text


def with_final_break(text):
    return text if text.endswith(b"\n") or not text else text + b"\n"


def check(binary, work, name, data, code, marked, expected, is_csv):
    """One row of the table, and the reasons for what failed."""
    reference = decoded(data, code)
    path = work / "in" / name
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)
    row = {"size": len(data), "expected": expected}
    why = []

    r = run([binary, "--detect", str(path)])
    detect = r.stdout.decode().split("\t")
    row["detected"] = detect[1] if r.returncode == 0 else "error"
    if row["detected"] != expected:
        why.append("detected %s: %s" % (row["detected"], (r.stdout + r.stderr).decode(errors="replace").strip()))
    if shutil.which("nkf"):
        guess = run(["nkf", "--guess", str(path)]).stdout.decode().split(" ")[0].strip()
        row["nkf"] = NKF.get(guess, guess)

    # Three files, or one a line when there are fewer lines.
    files = str(max(1, min(3, int(detect[-1])))) if r.returncode == 0 else "3"
    pieces, error = split(binary, path, work / "out", "--files", files)
    if pieces is None:
        row["exact"] = "error"
        why.append("split: " + error)
    elif b"".join(pieces) == data:
        row["exact"] = "yes"
    else:
        mark = MARKS.get(code, b"")
        bare = [p[len(mark):] if mark and p.startswith(mark) else p for p in pieces]
        if mark and (mark if marked else b"") + b"".join(bare) == data:
            row["exact"] = "marks"
        else:
            row["exact"] = "no"
            joined = b"".join(pieces)
            at = next((i for i, (a, b) in enumerate(zip(joined, data)) if a != b), min(len(joined), len(data)))
            why.append("split differs at byte %d of %d (%d written): %r -> %r" % (
                at, len(data), len(joined), data[at:at + 8], joined[at:at + 8]))

    row["reverse"] = row["sort"] = "n/a"
    if reference is not None:
        text = with_final_break(reference)
        checks = [("reverse", ["--reverse"], run(["tac"], text).stdout)]
        if code in MARKS:
            ordered = run(["sort"], text, dict(os.environ, LC_ALL="C")).stdout
            checks.append(("sort", ["--sort", "asc", "--order", "dictionary"], ordered))
        for key, options, want in checks:
            pieces, error = split(binary, path, work / "out", "--files", "1", *options)
            got = decoded(pieces[0], code) if pieces else None
            row[key] = "yes" if got is not None and with_final_break(got).replace(b"\r\n", b"\n") == want.replace(b"\r\n", b"\n") else "no"
            if row[key] == "no":
                why.append("%s: %s" % (key, error or ("output does not decode" if got is None else "differs")))

    if is_csv and reference is not None:
        r = run([binary, "--detect", "--csv", str(path)])
        ours = int(r.stdout.decode().strip().split("\t")[-1]) if r.returncode == 0 else -1
        theirs = len(list(csv.reader(io.StringIO(reference.decode(), newline=""))))
        row["csv"] = "yes" if ours == theirs else "no"
        if ours != theirs:
            why.append("csv: %d records, Python reads %d %s" % (ours, theirs, r.stderr.decode().strip()))
    return row, why


def main():
    binary, folder, manpages = sys.argv[1], Path(sys.argv[2]), int(sys.argv[3])
    work = folder / "work"
    rows, failures, skipped = [], [], []
    for name, raw, code, is_csv in sources(folder / "root", manpages):
        kinds = MAN_VARIANTS if code == "UTF-8" else list(VARIANTS)
        for kind in kinds:
            target, marked, expected = VARIANTS[kind]
            if target == code and not marked:
                data = raw
            else:
                data, complaint = iconv(raw, code, target)
                if data is None:
                    skipped.append("%s %s: iconv cannot convert it (%s)" % (name, kind, complaint))
                    continue
                data = (MARKS[target] if marked else b"") + data
            row, why = check(binary, work, name, data, target, marked, expected, is_csv)
            row["variant"] = name + " " + kind
            rows.append(row)
            failures += ["%s %s: %s" % (name, kind, w) for w in why]

    columns = ["variant", "size", "detected", "nkf", "exact", "reverse", "sort", "csv"]
    if not shutil.which("nkf"):
        columns.remove("nkf")
    print("\t".join(columns))
    for row in rows:
        cells = dict(row, detected=row["detected"] + ("" if row["detected"] == row["expected"] else "!"))
        print("\t".join(str(cells.get(c, "")) for c in columns))
    print()
    count = lambda key, value: sum(1 for r in rows if r.get(key) == value)
    print("%d variants checked, %d left out" % (len(rows), len(skipped)))
    print("detected as expected: %d" % sum(1 for r in rows if r["detected"] == r["expected"]))
    if "nkf" in columns:
        print("nkf agrees with --detect: %d" % sum(1 for r in rows if r["nkf"].startswith(r["detected"][:5])))
    print("byte-exact: %d yes, %d once the marks are taken off, %d no, %d errors" % (
        count("exact", "yes"), count("exact", "marks"), count("exact", "no"), count("exact", "error")))
    print("reverse as tac: %d of %d" % (count("reverse", "yes"), len(rows) - count("reverse", "n/a")))
    print("sort as LC_ALL=C sort: %d of %d" % (count("sort", "yes"), len(rows) - count("sort", "n/a")))
    print("csv records as Python reads them: %d of %d" % (count("csv", "yes"), sum(1 for r in rows if "csv" in r)))
    for line in skipped:
        print("left out: " + line)
    for line in failures:
        print("failed: " + line)


if __name__ == "__main__":
    main()
