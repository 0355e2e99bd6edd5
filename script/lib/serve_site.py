"""usage: serve_site.py ROOT PORT

Serves the static site in ROOT on 127.0.0.1:PORT (0: a port the system picks) until interrupted, printing
"Serving ROOT at http://127.0.0.1:PORT/" once it listens. Only regular files inside ROOT are served, each
as its resolved path has it: a symlink that leads out of ROOT, a directory (no listings: "/" is
index.html), a device or a pipe is 404. GET and HEAD only. Every response says nosniff and that no other
page may frame this one. A port in use is one line on standard error and status 1.
"""
import http.server
import os
import sys
import threading
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8", ".css": "text/css; charset=utf-8", ".js": "text/javascript",
    ".wasm": "application/wasm", ".png": "image/png", ".jpg": "image/jpeg",
    ".txt": "text/plain; charset=utf-8", ".vs": "text/plain", ".glsl": "text/plain",
}


def site_file(root, url_path):
    """The regular file inside root that url_path names, or None."""
    try:
        name = urllib.parse.unquote(urllib.parse.urlsplit(url_path).path, errors="strict")
    except UnicodeDecodeError:
        return None
    name = name.lstrip("/") or "index.html"
    if "\0" in name:
        return None
    path = os.path.realpath(os.path.join(root, name))
    if os.path.commonpath([root, path]) != root or not os.path.isfile(path):
        return None
    return path


# What every response carries: its type is the one sent, never sniffed; and no page of another site may show
# this one in a frame (a <meta> policy cannot say frame-ancestors).
HEADERS = {"X-Content-Type-Options": "nosniff", "Content-Security-Policy": "frame-ancestors 'none'"}


class Handler(http.server.BaseHTTPRequestHandler):
    root = ""
    # Seconds a connection may wait for its request (or for the client to read): an idle connection then
    # ends, and with it its thread.
    timeout = 10

    def end_headers(self):
        for name, value in HEADERS.items():
            self.send_header(name, value)
        super().end_headers()

    def send_file(self, body):
        path = site_file(self.root, self.path)
        if path is None:
            self.send_error(404)
            return
        try:
            with open(path, "rb") as f:
                data = f.read()
        except OSError:
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(path)[1], "application/octet-stream"))
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if body:
            self.wfile.write(data)

    def do_GET(self):
        self.send_file(True)

    def do_HEAD(self):
        self.send_file(False)


class Server(http.server.ThreadingHTTPServer):
    # A browser opens a page's files in a burst; with the default queue of 5 the connections past it waited
    # a second each for the kernel to retry them.
    request_queue_size = 128
    # At most this many connections served at once, each on a thread of its own: past them, a connection
    # waits in the queue until one ends (an idle one ends after Handler.timeout).
    most_threads = 64

    def __init__(self, *args):
        super().__init__(*args)
        self.slots = threading.BoundedSemaphore(self.most_threads)

    def process_request(self, request, client_address):
        self.slots.acquire()
        try:
            super().process_request(request, client_address)
        except BaseException:
            self.slots.release()
            raise

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            self.slots.release()


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[0])
    Handler.root = os.path.realpath(sys.argv[1])
    try:
        server = Server(("127.0.0.1", int(sys.argv[2])), Handler)
    except OSError as error:
        sys.exit(f"Cannot serve on 127.0.0.1:{sys.argv[2]}: {error.strerror} (script/web --serve PORT serves on another port)")
    print(f"Serving {sys.argv[1]} at http://127.0.0.1:{server.server_address[1]}/ (Ctrl+C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
