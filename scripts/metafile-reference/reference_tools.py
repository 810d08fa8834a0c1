"""What the corpus scripts share: Debian packages installed by name, the mingw programs built
into a cache, and the environment that runs them under Wine (a prefix of our own, no Mono
or Gecko prompts, no display)."""
import os
import subprocess

CACHE = os.path.join(os.path.expanduser("~"), ".cache", "quillmere-metafile-reference")
WINE = "/usr/lib/wine/wine64"


def ensure_packages(packages):
    missing = [p for p in packages
               if "install ok installed" not in subprocess.run(
                   ["dpkg-query", "-W", "-f=${Status}", p], capture_output=True, text=True).stdout]
    if not missing:
        return
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    install = sudo + ["env", "DEBIAN_FRONTEND=noninteractive", "apt-get", "install", "-y",
                      "--no-install-recommends"] + missing
    if subprocess.run(install).returncode != 0:
        subprocess.run(sudo + ["apt-get", "update"], check=True)
        subprocess.run(install, check=True)


def built_program(source, libraries):
    """The mingw build of one C source in the cache, rebuilt when the source is newer."""
    os.makedirs(CACHE, exist_ok=True)
    program = os.path.join(CACHE, os.path.splitext(os.path.basename(source))[0] + ".exe")
    if not os.path.exists(program) or os.path.getmtime(program) < os.path.getmtime(source):
        subprocess.run(["x86_64-w64-mingw32-gcc", "-O2", "-o", program, source] + libraries, check=True)
    return program


def wine_environment():
    env = dict(os.environ)
    env["WINEPREFIX"] = os.path.join(os.path.expanduser("~"), ".cache", "quillmere-wine")
    env["WINEDEBUG"] = "-all"
    env["WINEDLLOVERRIDES"] = "mscoree,mshtml="  # no Mono or Gecko prompts in a new prefix
    env.pop("DISPLAY", None)
    return env
