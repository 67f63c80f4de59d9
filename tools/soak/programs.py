"""The programs of the run: started with their output in files, driven by
line commands on stdin, and sampled through /proc."""

import os
import re
import signal
import subprocess
import time


class Program:
    """One program with a command pipe on stdin and its output in a file."""

    def __init__(self, name, argv, folder, env=None, cwd=None):
        self.name = name
        self.output_path = os.path.join(folder, name + ".log")
        self._output = open(self.output_path, "wb")
        self.process = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=self._output,
                                        stderr=subprocess.STDOUT, env=env, cwd=cwd)

    @property
    def pid(self):
        return self.process.pid

    def alive(self):
        return self.process.poll() is None

    def send(self, line):
        if not self.alive():
            return False
        try:
            self.process.stdin.write((line + "\n").encode("utf-8"))
            self.process.stdin.flush()
            return True
        except (BrokenPipeError, OSError):
            return False

    def output(self):
        with open(self.output_path, "rb") as f:
            return f.read().decode("utf-8", errors="replace")

    def wait_output(self, pattern, count=1, timeout=30):
        """The matches of pattern once there are count of them, or None."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = re.findall(pattern, self.output())
            if len(found) >= count:
                return found
            if not self.alive():
                return None
            time.sleep(0.1)
        return None

    def terminate(self, timeout):
        """Asks the program to stop as a shutdown does (SIGTERM); its exit
        code, or None when it had to be killed after timeout seconds."""
        self.process.send_signal(signal.SIGTERM)
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None
        finally:
            self._output.close()

    def stop(self, quit_line="quit", timeout=10):
        """Asks the program to quit, then terminates it; its exit code."""
        if quit_line:
            self.send(quit_line)
        try:
            self.process.stdin.close()
        except OSError:
            pass
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.send_signal(signal.SIGTERM)
            try:
                return self.process.wait(timeout)
            except subprocess.TimeoutExpired:
                self.process.kill()
                return self.process.wait()
        finally:
            self._output.close()


def resident_kb(pid):
    """VmRSS in KB, or None when the process is gone."""
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        return None
    return None


def fd_kinds(pid):
    """Open descriptors by kind ("socket", "pipe", "anon_inode", files by folder)."""
    kinds = {}
    try:
        for fd in os.listdir("/proc/%d/fd" % pid):
            try:
                target = os.readlink("/proc/%d/fd/%s" % (pid, fd))
            except OSError:
                continue
            kind = target.split(":")[0] if ":" in target and not target.startswith("/") \
                else os.path.dirname(target)
            kinds[kind] = kinds.get(kind, 0) + 1
    except OSError:
        pass
    return kinds
