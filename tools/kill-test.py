#!/usr/bin/env python3
"""Kills the editor with SIGKILL at random moments while it types, pastes, runs Replace All,
undoes and saves, in an X server of its own, then starts it again and takes every offer with
Return. Each run checks that the text that survives (the recovered one, or the file's where
nothing was offered) is one the window showed in the last second before the kill, and that the
file is never left torn: it always holds a text the window showed, or the original.

Usage: tools/kill-test.py <path-to-tyloran> [runs]   (not part of the suite; see README)
"""
import hashlib, os, random, shutil, signal, subprocess, sys, tempfile, threading, time

EDITOR = os.path.abspath(sys.argv[1])
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 100
ORIGINAL = b"hello\r\nworld\r\n" + b"a banana and an apple\r\n" * 20


def sha(text):
    return hashlib.sha1(text.encode("utf-8")).hexdigest()


def now_ms():
    return int(time.time() * 1000)


def xdo(*args, timeout=10):
    try:
        return subprocess.run(["xdotool", *args], capture_output=True, text=True,
                              timeout=timeout).stdout.split()
    except subprocess.TimeoutExpired:
        return []


def read_log(path):
    entries = []
    if os.path.exists(path):
        for line in open(path):
            parts = line.split()
            if len(parts) == 2:
                entries.append((int(parts[0]), parts[1]))
    return entries


def actions(stop):
    words = ["tea ", "x", "lorem ipsum ", "\n", "ab", "Zz "]
    while not stop.is_set():
        kind = random.choice(["type"] * 5 + ["paste", "replace", "undo", "save"])
        if kind == "type":
            xdo("type", "--delay", "15", random.choice(words))
        elif kind == "paste":
            xdo("key", "ctrl+a", "ctrl+c", "ctrl+End", "ctrl+v")
        elif kind == "replace":
            term, other = random.choice([("a", "o"), ("o", "a"), ("an", "AN")])
            xdo("key", "ctrl+F3")
            time.sleep(0.2)
            xdo("type", "--delay", "10", term)
            xdo("key", "Tab", "Tab")
            xdo("type", "--delay", "10", other)
            xdo("key", "Return")
            time.sleep(0.2)
            xdo("key", "Return", "Escape")
        elif kind == "undo":
            xdo("key", "ctrl+z")
        else:
            xdo("key", "ctrl+s")
        time.sleep(random.uniform(0, 0.2))


def one_run(run, env_base):
    work = tempfile.mkdtemp(prefix="kill-test-")
    env = dict(env_base, HOME=work + "/home", XDG_CONFIG_HOME=work + "/home/config",
               XDG_CACHE_HOME=work + "/home/cache", XDG_STATE_HOME=work + "/home/state")
    os.makedirs(env["XDG_CONFIG_HOME"])
    path = work + "/a.txt"
    open(path, "wb").write(ORIGINAL)
    log1, log2 = work + "/shown1", work + "/shown2"
    first = subprocess.Popen([EDITOR, path], env=dict(env, TYLORAN_TEXT_LOG=log1),
                             stderr=subprocess.DEVNULL)
    ids = xdo("search", "--sync", "--name", r"^a\.txt - Tyloran$", timeout=30)
    if not ids:
        first.kill()
        return "the window did not appear"
    xdo("windowfocus", "--sync", ids[0])
    stop = threading.Event()
    driver = threading.Thread(target=actions, args=(stop,))
    driver.start()
    time.sleep(random.uniform(0.3, 4.0))
    killed_at = now_ms()
    first.send_signal(signal.SIGKILL)
    first.wait()
    stop.set()
    driver.join()

    shown = read_log(log1)
    before = [h for t, h in shown if t <= killed_at - 1000]
    allowed = {h for t, h in shown if killed_at - 1000 < t <= killed_at}
    allowed.add(before[-1] if before else sha(ORIGINAL.decode().replace("\r\n", "\n")))
    ever = {h for _, h in shown} | {sha(ORIGINAL.decode().replace("\r\n", "\n"))}

    second = subprocess.Popen([EDITOR], env=dict(env, TYLORAN_TEXT_LOG=log2),
                              stderr=subprocess.DEVNULL)
    offered = []
    deadline = time.time() + 6
    quiet_since = time.time()
    while time.time() < deadline and time.time() - quiet_since < 1.5:
        for title in ("Recover Document", "Unfinished Save"):
            found = xdo("search", "--name", "^%s$" % title)
            if found:
                offered.append(title)
                xdo("windowfocus", "--sync", found[0])
                xdo("key", "Return")
                quiet_since = time.time()
                time.sleep(0.3)
        time.sleep(0.1)
    time.sleep(0.3)
    second.kill()
    second.wait()
    problems = []
    text = open(path, "rb").read().decode("utf-8", "replace").replace("\r\n", "\n")
    file_hashes = {sha(text), sha(text[:-1]) if text.endswith("\n") else sha(text)}
    if not file_hashes & ever:
        problems.append("the file holds a text the window never showed (torn)")
    if "Recover Document" in offered:
        # The first text after startup's empty one; keys sent later cannot reach it.
        recovered = [h for _, h in read_log(log2) if h != sha("")]
        if not recovered or recovered[0] not in allowed:
            times = [t - killed_at for t, h in shown if recovered and h == recovered[0]]
            problems.append("the recovered text is not one of the last second's (shown at %s ms "
                            "from the kill; kept in %s)" % (times, work))
    elif not file_hashes & allowed:
        problems.append("nothing was offered and the file is not the last second's text")
    if not problems:
        shutil.rmtree(work, ignore_errors=True)
    return "; ".join(problems) or None, offered


def main():
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp"], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)
    display = xvfb.stdout.readline().decode().strip()
    env = dict(os.environ, DISPLAY=":" + display)
    env.pop("QT_QPA_PLATFORM", None)
    env.pop("WAYLAND_DISPLAY", None)
    os.environ["DISPLAY"] = ":" + display
    failures, recovered, unfinished = 0, 0, 0
    try:
        for run in range(RUNS):
            outcome = one_run(run, env)
            if isinstance(outcome, str):
                problem, offered = outcome, []
            else:
                problem, offered = outcome
            recovered += "Recover Document" in offered
            unfinished += "Unfinished Save" in offered
            if problem:
                failures += 1
                print("run %d: FAIL: %s" % (run, problem), flush=True)
    finally:
        xvfb.kill()
    print("kill test: %d runs, %d failed, %d recovered, %d unfinished saves offered"
          % (RUNS, failures, recovered, unfinished))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
