"""A mail sink for the tests: one plain listener and one that requires STARTTLS and a login.

Usage: smtp_sink.py FOLDER. Makes a throw-away certificate authority and a server certificate
for 127.0.0.1 signed by it (FOLDER/ca.pem), and a second authority that signed nothing
(FOLDER/other-ca.pem); prints one JSON line with the two ports once both listen; writes every
accepted message to FOLDER/mail/N.eml with its envelope in FOLDER/mail/N.json. Ends when its
standard input closes. The login it accepts is utente / segreta. A recipient whose address
starts with "rifiutato" is refused (550), as a server refuses an unknown mailbox.
"""
import asyncio
import json
import logging
import os
import socket
import ssl
import subprocess
import sys

from aiosmtpd.smtp import SMTP, AuthResult

# Refused handshakes and logins are what the tests provoke: no tracebacks for them.
logging.getLogger("mail.log").setLevel(logging.CRITICAL)

folder = sys.argv[1]
mail = os.path.join(folder, "mail")
os.makedirs(mail, exist_ok=True)


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, capture_output=True)


def path(name):
    return os.path.join(folder, name)


openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Prova CA",
        "-keyout", path("ca.key"), "-out", path("ca.pem"))
openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Altra CA",
        "-keyout", path("other-ca.key"), "-out", path("other-ca.pem"))
openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1",
        "-keyout", path("server.key"), "-out", path("server.csr"))
with open(path("ext.cnf"), "w") as ext:
    ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n")
openssl("x509", "-req", "-in", path("server.csr"), "-CA", path("ca.pem"), "-CAkey", path("ca.key"),
        "-CAcreateserial", "-days", "2", "-extfile", path("ext.cnf"), "-out", path("server.pem"))

context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
context.load_cert_chain(path("server.pem"), path("server.key"))


class Sink:
    count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower().startswith("rifiutato"):
            return "550 5.1.1 Mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        Sink.count += 1
        base = os.path.join(mail, str(Sink.count))
        with open(base + ".eml", "wb") as out:
            out.write(envelope.original_content)
        with open(base + ".tmp", "w") as out:
            json.dump({"from": envelope.mail_from, "to": envelope.rcpt_tos,
                       "login": (session.auth_data or b"").decode()}, out)
        os.replace(base + ".tmp", base + ".json")
        return "250 OK"


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = auth_data.login == b"utente" and auth_data.password == b"segreta"
    return AuthResult(success=ok, handled=False, auth_data=auth_data.login if ok else None)


def listener():
    sock = socket.socket()
    sock.bind(("127.0.0.1", 0))
    sock.listen()
    return sock


async def main():
    loop = asyncio.get_running_loop()
    plain, secure = listener(), listener()
    await loop.create_server(lambda: SMTP(Sink(), hostname="127.0.0.1"), sock=plain)
    await loop.create_server(
        lambda: SMTP(Sink(), hostname="127.0.0.1", tls_context=context, require_starttls=True,
                     auth_required=True, authenticator=authenticator), sock=secure)
    print(json.dumps({"plain": plain.getsockname()[1], "tls": secure.getsockname()[1]}), flush=True)
    await loop.run_in_executor(None, sys.stdin.read)


asyncio.run(main())
