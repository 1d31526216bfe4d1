#!/usr/bin/env python3
"""How quiet the program is at rest, and how fast it stops.

Runs the built program offscreen on a data folder of its own with one simulated modem
(testing/modemsim), lets it settle, then counts for a while (60 s by default) from /proc how often
its threads were woken (voluntary and involuntary context switches of every thread) and how much
processor time it used. Then it asks the program to stop (SIGTERM) and times how long it takes.

    bench/atrest/atrest.py [--build build] [--seconds 60]
"""
import argparse
import os
import signal
import subprocess
import sys
import tempfile
import time


def task_switches(pid):
    """Context switches of each thread, by thread id: (name, count)."""
    counts = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/comm") as comm:
                name = comm.read().strip()
            total = 0
            with open(f"/proc/{pid}/task/{tid}/status") as status:
                for line in status:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
            counts[tid] = (name, total)
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return counts


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--seconds", type=int, default=60)
    parser.add_argument("--settle", type=int, default=15)
    args = parser.parse_args()
    program = os.path.join(args.build, "src/app/vexa")
    simulator = os.path.join(args.build, "testing/modemsim/vexa-modemsim")

    with tempfile.TemporaryDirectory() as data:
        sim = subprocess.Popen([simulator], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               text=True)
        device = sim.stdout.readline().strip()
        with open(os.path.join(data, "EIM.ini"), "w") as eim:
            eim.write("[General]\nSupportPDU=1\n[ExtInterface]\nNumOfEI=1\n[EINames]\n"
                      f"EI1=GSMTerminalManager\n[SerialPorts]\nCOM1={device}\n")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        app = subprocess.Popen([program, "--data", data], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        try:
            time.sleep(args.settle)
            if app.poll() is not None:
                sys.exit(f"the program ended during start-up (code {app.returncode})")
            hertz = os.sysconf("SC_CLK_TCK")
            before, ticks, start = task_switches(app.pid), cpu_ticks(app.pid), time.monotonic()
            time.sleep(args.seconds)
            after = task_switches(app.pid)
            ticks = cpu_ticks(app.pid) - ticks
            elapsed = time.monotonic() - start
            by_thread = {}
            for tid, (name, count) in after.items():
                woken = count - before.get(tid, (name, 0))[1]
                by_thread[name] = by_thread.get(name, 0) + woken
            total = sum(by_thread.values())
            print(f"threads: {len(after)}")
            print(f"wake-ups: {total / elapsed:.2f} per second over {elapsed:.0f} s")
            for name, woken in sorted(by_thread.items(), key=lambda item: -item[1]):
                if woken:
                    print(f"  {name}: {woken / elapsed:.2f} per second")
            print(f"processor: {100.0 * ticks / hertz / elapsed:.3f} % of one core")
            stopping = time.monotonic()
            app.send_signal(signal.SIGTERM)
            app.wait(timeout=60)
            print(f"stop: {time.monotonic() - stopping:.2f} s after SIGTERM")
        finally:
            if app.poll() is None:
                app.kill()
            sim.stdin.write("quit\n")
            sim.stdin.flush()
            sim.wait(timeout=10)


if __name__ == "__main__":
    main()
