"""The whole banner exchange on 127.0.0.1, side by side with the curl command
line: the query (one POST to the demo ad service) plus a passive FTP get of a
1 MiB banner, by kwrun (the component as the player drives it, --wait until
its workers end) and by two curl commands doing the same POST and the same
get. Rounds are interleaved, the order alternating, so that a load on the
machine falls on both sides alike.

usage: /usr/bin/python3 exchange_bench.py BUILD_DIR [ROUNDS]
Prints the median wall time and CPU time (user + system, of the processes
run) of each side, and the median of the per-round wall-time ratio.
"""
import html
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ADSERVICE = os.path.join(HERE, "..", "..", "tools", "adservice", "adservice.py")
BODY = "<KwApplication ProgramID='TNV' />"


def timed(args, stdin_text=None):
    """Runs args; returns (wall seconds, CPU seconds, standard output)."""
    start = time.perf_counter()
    p = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL)
    out = p.stdout.read() if stdin_text is None else None
    if stdin_text is not None:
        p.stdin.write(stdin_text.encode())
        p.stdin.close()
        out = p.stdout.read()
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: %s" % " ".join(args))
    return wall, usage.ru_utime + usage.ru_stime, out


def ours(bin_dir, url, target):
    wall, cpu, _ = timed([bin_dir + "/kwrun", "--wait", "60", "HttpServer=" + url,
                          "ProgramID=TNV", "LocalFile=" + target, "Passive=1",
                          "TransferType=0", "FailIfExists=0"])
    return wall, cpu


def theirs(url, target):
    start = time.perf_counter()
    _, cpu1, answer = timed(["curl", "-sS", "-H", "Content-Type: application/x-www-form-urlencoded",
                             "--data-binary", BODY, url])
    text = html.unescape(re.search(rb"<FeedbackMsg>(.*)</FeedbackMsg>", answer)
                         .group(1).decode())
    f, u, p = text.find("FILE="), text.find("USER="), text.find("PWD=")
    server, remote = text[7:f - 1], text[f + 5:u - 1]
    user, password = text[u + 5:p - 1], text[p + 4:]
    # The login goes on standard input, never on a command line.
    _, cpu2, _ = timed(["curl", "-sS", "-K", "-", "-o", target,
                        "ftp://%s/%s" % (server, remote)],
                       'user = "%s:%s"\n' % (user, password))
    return time.perf_counter() - start, cpu1 + cpu2


def main():
    build = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    bin_dir = build + "/bin"
    work = tempfile.mkdtemp()
    try:
        served = os.path.join(work, "served")
        os.mkdir(served)
        banner = os.urandom(1 << 20)
        with open(os.path.join(served, "ad.swf"), "wb") as f:
            f.write(banner)
        os.environ["TUNAVO_REGISTRY"] = os.path.join(work, "registry.reg")
        subprocess.run([bin_dir + "/regsvr", bin_dir + "/libbrelix.so"], check=True,
                       stdout=subprocess.DEVNULL)
        service = subprocess.Popen(["/usr/bin/python3", ADSERVICE, served, "ad.swf"],
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        url = re.search(r"(http://\S+)", service.stdout.readline()).group(1)
        sides = {"kwrun": ([], []), "curl": ([], [])}
        ratios = []
        for r in range(rounds + 1):
            got = {}
            order = [("kwrun", ours), ("curl", None)]
            if r % 2:
                order.reverse()
            for name, _ in order:
                target = os.path.join(work, name + ".swf")
                got[name] = (ours(bin_dir, url, target) if name == "kwrun"
                             else theirs(url, target))
                with open(target, "rb") as f:
                    if f.read() != banner:
                        sys.exit("%s fetched something else" % name)
                os.remove(target)
            if r == 0:
                continue  # warms the caches
            for name in got:
                sides[name][0].append(got[name][0])
                sides[name][1].append(got[name][1])
            ratios.append(got["kwrun"][0] / got["curl"][0])
        service.terminate()
        service.wait()
        for name, (walls, cpus) in sides.items():
            # A stall that hits one round in five shows in the slow tail, not the median.
            print("%-5s median of %d rounds: wall %.1f ms (90th percentile %.1f ms), CPU %.1f ms"
                  % (name, rounds, statistics.median(walls) * 1e3,
                     sorted(walls)[int(0.9 * (len(walls) - 1))] * 1e3,
                     statistics.median(cpus) * 1e3))
        print("kwrun/curl wall-time ratio, median of interleaved rounds: %.2f (min %.2f, max %.2f)"
              % (statistics.median(ratios), min(ratios), max(ratios)))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
