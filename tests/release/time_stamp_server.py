#!/usr/bin/env python3
"""time_stamp_server.py CERT KEY PORT_FILE: an RFC 3161 time-stamping
service on a free loopback port, which it writes to PORT_FILE, answering
each request with `openssl ts -reply` signed by CERT and KEY; runs until
it is stopped. It stands in for a public service, which the tests cannot
reach. Its serial numbers and requests are kept beside PORT_FILE, in
PORT_FILE.d, which goes with the caller's own folder however it is
stopped."""
import http.server
import os
import shutil
import subprocess
import sys

CONFIG = """[ tsa ]
default_tsa = tsa_config
[ tsa_config ]
serial = {folder}/serial
signer_cert = {cert}
signer_key = {key}
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256
accuracy = secs:1
ess_cert_id_alg = sha256
"""


def main():
    cert, key, port_file = sys.argv[1:4]
    folder = port_file + ".d"
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    config = os.path.join(folder, "tsa.cnf")
    with open(config, "w", encoding="ascii") as stream:
        stream.write(CONFIG.format(folder=folder, cert=cert, key=key))
    with open(os.path.join(folder, "serial"), "w", encoding="ascii") as stream:
        stream.write("01\n")

    class Handler(http.server.BaseHTTPRequestHandler):
        def answer_request(self):
            query = os.path.join(folder, "query")
            reply = os.path.join(folder, "reply")
            with open(query, "wb") as stream:
                stream.write(self.rfile.read(int(self.headers["Content-Length"])))
            made = subprocess.run(
                ["openssl", "ts", "-reply", "-config", config, "-queryfile", query, "-out", reply],
                capture_output=True,
                check=False,
            )
            if made.returncode != 0:
                self.send_error(500, made.stderr.decode("utf-8", "replace"))
                return
            with open(reply, "rb") as stream:
                body = stream.read()
            self.send_response(200)
            self.send_header("Content-Type", "application/timestamp-reply")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        # The name http.server calls for a POST.
        do_POST = answer_request

        def log_message(self, *arguments):
            pass

    server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
    with open(port_file + ".partial", "w", encoding="ascii") as stream:
        stream.write(f"{server.server_port}\n")
    os.replace(port_file + ".partial", port_file)
    server.serve_forever()


main()
