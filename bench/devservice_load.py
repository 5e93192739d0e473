#!/usr/bin/env python3
"""The local music service under misbehaving clients and a long mixed load, on loopback.

Prints: how long a POST whose Content-Length the service will not read waits for its answer and
whether the announced body comes; how long a client waits while 40 idle connections are open; the
answer to a request line over httplib's limit and the service's log line for it; the resident memory
after each pass of mixed requests (lists, covers of many sizes, ranged audio, malformed bodies, long
request lines, bodies up to 200 kB). It measures and prints; it never fails on a number.
Usage: bench/devservice_load.py [build dir] [requests per pass] [passes]
"""
import os, re, socket, subprocess, sys, tempfile, threading, time, json, random, urllib.request

build = sys.argv[1] if len(sys.argv) > 1 else os.environ.get("SONVIRA_BUILD_DIR", "build")
requests_per_pass = int(sys.argv[2]) if len(sys.argv) > 2 else 8000
passes = int(sys.argv[3]) if len(sys.argv) > 3 else 3
work = tempfile.TemporaryDirectory()
log = open(os.path.join(work.name, "log"), "w+")
service = subprocess.Popen([os.path.join(build, "devservice", "sonvira-devservice"), "--port", "0", "--data",
                            os.path.join(work.name, "data")], stdout=subprocess.PIPE, stderr=log, text=True)
port = int(re.search(r":(\d+)", service.stdout.readline()).group(1))
pid = service.pid
what = ["413", "idle", "longurl", "mem", f"mem={requests_per_pass}", f"passes={passes}"]
def rss():
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmRSS"): return int(line.split()[1]) // 1024
def raw(req, timeout=8.0):
    s = socket.create_connection(("127.0.0.1", port)); s.settimeout(timeout)
    t = time.time(); s.sendall(req); data = b""; closed = False
    try:
        while True:
            chunk = s.recv(65536)
            if not chunk: closed = True; break
            data += chunk
            head, sep, body = data.partition(b"\r\n\r\n")
            m = re.search(rb"(?i)content-length: *(\d+)", head)
            if sep and m and len(body) >= int(m.group(1)) and b"close" not in head.lower(): break
    except socket.timeout: pass
    return time.time() - t, data, closed
if "413" in what:
    for cl in [b"-1", b"10485761", b"1099511627776"]:
        dt, data, closed = raw(b"POST /api/auth/login HTTP/1.1\r\nHost: x\r\nContent-Length: " + cl + b"\r\n\r\n")
        head, _, body = data.partition(b"\r\n\r\n")
        status = head.split(b"\r\n")[0].decode() if head else "-"
        m = re.search(rb"(?i)content-length: *(\d+)", head)
        announced = m.group(1).decode() if m else "-"
        print(f"413 Content-Length {cl.decode()}: {dt*1000:.0f} ms, {status}, announced {announced} bytes, got {len(body)}, closed={closed}")
if "idle" in what:
    idle = [socket.create_connection(("127.0.0.1", port)) for i in range(40)]
    for i, s in enumerate(idle):
        if i % 2 == 0: s.sendall(b"GET /api/popular?limit=1 HTTP/1.1\r\nHost: x\r\n\r\n")
    time.sleep(0.3)
    t = time.time(); urllib.request.urlopen(f"http://127.0.0.1:{port}/api/popular?limit=1", timeout=30).read()
    print(f"idle: a client answered in {(time.time()-t)*1000:.0f} ms with 40 idle connections open (20 after a request)")
    for s in idle: s.close()
if "longurl" in what:
    dt, data, _ = raw(b"GET /" + b"a"*9000 + b" HTTP/1.1\r\nHost: x\r\n\r\n", 3)
    first = data.split(b"\r\n")[0].decode()
    time.sleep(0.2)
    log.seek(0)
    logged = [line.strip() for line in log if " 414 " in line][-1:]
    print(f"long URL: answered {first} in {dt*1000:.0f} ms; logged as {logged}")
if "mem" in what:
    base = f"http://127.0.0.1:{port}"
    tracks = json.load(urllib.request.urlopen(base + "/api/popular?limit=100"))["tracks"]
    audio = [t["url"] for t in tracks if t["url"].startswith("/audio/")]
    def one(i, rnd):
        k = rnd.randrange(10)
        try:
            if k == 0: urllib.request.urlopen(base + "/api/popular?limit=100").read()
            elif k == 1: urllib.request.urlopen(base + f"/api/cover?artist=a{rnd.randrange(500)}&title=t&size={rnd.choice([64,300,600,1200])}").read()
            elif k == 2:
                r = urllib.request.Request(base + rnd.choice(audio), headers={"Range": f"bytes={rnd.randrange(1<<20)}-{rnd.randrange(1<<20, 4<<20)}"})
                urllib.request.urlopen(r).read()
            elif k == 3: urllib.request.urlopen(base + f"/api/search?q=%D0%B0{rnd.randrange(99)}").read()
            elif k == 4: raw(b"POST /api/auth/register HTTP/1.1\r\nHost: x\r\nContent-Length: 20\r\n\r\n{\"username\": [[[[[[", 2)
            elif k == 5: raw(b"GET /" + b"b"*rnd.randrange(100, 12000) + b" HTTP/1.1\r\nHost: x\r\n\r\n", 2)
            elif k == 6: urllib.request.urlopen(urllib.request.Request(base + "/api/track", data=json.dumps({"x": "y"*rnd.randrange(1, 200000)}).encode(), headers={"Content-Type": "application/json"})).read()
            elif k == 7: urllib.request.urlopen(base + f"/api/lyrics?artist=x&track={rnd.randrange(100)}").read()
            elif k == 8: urllib.request.urlopen(base + "/covers/" + tracks[rnd.randrange(len(tracks))]["id"] + ".png").read()
            else: urllib.request.urlopen(base + "/api/wave").read()
        except Exception: pass
    def run_pass(n):
        def worker(w):
            rnd = random.Random(w)
            for i in range(n // 16): one(i, rnd)
        ts = [threading.Thread(target=worker, args=(w,)) for w in range(16)]
        [t.start() for t in ts]; [t.join() for t in ts]
    print(f"mem: RSS at start {rss()} MB")
    n = int(next((w[4:] for w in what if w.startswith("mem=")), "8000"))
    for p in range(int(next((w[7:] for w in what if w.startswith("passes=")), "3"))):
        t = time.time(); run_pass(n); print(f"mem: after pass {p+1} ({n} requests, {time.time()-t:.0f} s) RSS {rss()} MB")

time.sleep(3)  # the end of the last burst: the service gives memory back
print(f"mem: RSS 3 s after the last pass {rss()} MB")
service.terminate()
service.wait()
