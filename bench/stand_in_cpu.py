#!/usr/bin/env python3
"""CPU time per run of a command, children included, from getrusage.

    stand_in_cpu.py [--runs N] [--label TEXT] [--server-pid PID] -- COMMAND [ARGS...]

Runs COMMAND N times (20 by default) one after another and prints the user + system
CPU milliseconds of each run (the command and everything it starts), as min / median /
mean. A run that exits non-zero stops the measurement. --server-pid also prints the
mean CPU per run of another process over the same time, e.g. the X server that hands
the screen's image over.
"""
import os
import argparse
import resource
import statistics
import subprocess
import sys


def cpu_seconds():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def process_cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--label", default="")
    parser.add_argument("--server-pid", type=int)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    options = parser.parse_args()
    command = options.command[1:] if options.command[:1] == ["--"] else options.command
    if not command:
        parser.error("no command")
    costs = []
    server_before = process_cpu_seconds(options.server_pid) if options.server_pid else 0
    for _ in range(options.runs):
        before = cpu_seconds()
        finished = subprocess.run(command, stdout=subprocess.DEVNULL)
        if finished.returncode != 0:
            sys.exit(f"{command[0]} exited with {finished.returncode}")
        costs.append((cpu_seconds() - before) * 1000)
    label = options.label or " ".join(command)
    print(f"{label}: {len(costs)} runs, CPU ms per run min {min(costs):.1f} / "
          f"median {statistics.median(costs):.1f} / mean {statistics.mean(costs):.1f}", end="")
    if options.server_pid:
        server = (process_cpu_seconds(options.server_pid) - server_before) * 1000 / options.runs
        print(f"; process {options.server_pid}: mean {server:.1f}", end="")
    print()


if __name__ == "__main__":
    main()
