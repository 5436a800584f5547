"""Benchmark inputs made once under the build folder and kept for later runs:
generating thousands of files takes longer than the measurement."""
import os
import shutil


def kept_folder(path, fill):
    """Returns path, first made afresh by fill(path) unless an earlier run
    completed it (path + ".done" marks that)."""
    done = path + ".done"
    if os.path.exists(done):
        return path
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    fill(path)
    open(done, "w").close()
    return path


def hard_links(folder, names, write_first, links_per_file=50_000):
    """Fills folder with the given names as hard links of files that
    write_first(path) makes: a new one every links_per_file names, as a file
    takes only so many links."""
    source = None
    for i, name in enumerate(names):
        path = os.path.join(folder, name)
        if i % links_per_file == 0:
            write_first(path)
            source = path
        else:
            os.link(source, path)
