"""A Debian package's copyright file read by a strict parser of the
machine-readable format; where Built-Using names GNU MPFR and GMP, a Files
paragraph of each with the version embedded, its licence defined.

Usage: check_copyright.py DPKG_DEB PACKAGE.deb
"""
import re
import subprocess
import sys

from debian.copyright import Copyright


def main(dpkg_deb, deb):
    tar = subprocess.run([dpkg_deb, "--fsys-tarfile", deb], check=True, capture_output=True).stdout
    text = subprocess.run(["tar", "-xO", "./usr/share/doc/calc-report/copyright"], input=tar,
                          check=True, capture_output=True).stdout.decode()
    copyright_file = Copyright(text.splitlines(keepends=True), strict=True)
    files = {pattern: paragraph for paragraph in copyright_file.all_files_paragraphs()
             for pattern in paragraph.files}
    defined = {paragraph.license.synopsis for paragraph in copyright_file.all_license_paragraphs()}
    built_using = subprocess.run([dpkg_deb, "-f", deb, "Built-Using"], check=True,
                                 capture_output=True, text=True).stdout
    problems = []
    if "*" not in files or files["*"].license.synopsis != "MIT":
        problems.append("no Files: * paragraph under the MIT licence")
    # "mpfr4 (= 4.2.0-1)", "gmp (= 2:6.2.1+dfsg1-1.1)": the upstream version.
    for source, name in (("mpfr4", "mpfr"), ("gmp", "gmp")):
        match = re.search(re.escape(source) + r" \(= (?:\d+:)?([0-9.]+)", built_using)
        if not match:
            continue
        paragraph = files.get(f"{name}-{match.group(1)}/*")
        if paragraph is None:
            problems.append(f"no Files: {name}-{match.group(1)}/* paragraph")
            continue
        for licence in re.split(r" or | and ", paragraph.license.synopsis):
            if licence not in defined:
                problems.append(f"{name}: licence {licence} has no paragraph")
    for problem in problems:
        print(f"{deb}: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
