#!/usr/bin/env python3
"""Runs the command with its output dropped and prints the CPU seconds (user + system) that it and
every process it started used.

    bench/cpu_time.py COMMAND [ARGUMENT...]
"""
import resource
import subprocess
import sys

subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
usage = resource.getrusage(resource.RUSAGE_CHILDREN)
print("%.5f" % (usage.ru_utime + usage.ru_stime))
