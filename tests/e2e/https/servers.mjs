// The servers of the HTTPS test, all on 127.0.0.1: the shop, the shop pages and the proxy that
// gives them host names.

import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import http from 'node:http';
import https from 'node:https';
import net from 'node:net';
import path from 'node:path';

// A throw-away key and self-signed certificate for these host names, made with openssl.
export function makeCertificate(folder, names) {
  const key = path.join(folder, 'key.pem');
  const cert = path.join(folder, 'cert.pem');
  execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '1', '-subj', `/CN=${names[0]}`,
                           '-addext', `subjectAltName=${names.map((n) => `DNS:${n}`).join(',')}`,
                           '-keyout', key, '-out', cert], { stdio: 'ignore' });
  return { key: readFileSync(key), cert: readFileSync(cert) };
}

function listen(server) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => resolve(server.address().port));
  });
}

function close(server) {
  if (!server) return Promise.resolve();
  server.closeAllConnections?.();
  return new Promise((resolve) => server.close(() => resolve()));
}

function readBody(request) {
  return new Promise((resolve) => {
    const chunks = [];
    request.on('data', (chunk) => chunks.push(chunk));
    request.on('end', () => resolve(Buffer.concat(chunks).toString('latin1')));
  });
}

// A shop: records every request, answers searches with a results page.
export class ShopServer {
  requests = [];
  #waiting = [];

  async start(certificate) {
    const handler = async (request, response) => {
      const body = await readBody(request);
      const [pathPart, query = ''] = request.url.split('?');
      const recorded = { method: request.method, path: pathPart, query, body };
      this.requests.push(recorded);
      this.#waiting.splice(0).forEach((w) => w(recorded));
      const search = pathPart === '/search.htm';
      response.writeHead(search ? 200 : 404, { 'Content-Type': 'text/html; charset=utf-8' });
      response.end(search ? '<html><body>results</body></html>' : '');
    };
    this.server = certificate ? https.createServer(certificate, handler) : http.createServer(handler);
    this.port = await listen(this.server);
  }

  forget() { this.requests = []; }

  // The next request to arrive, or a rejection after timeoutMs.
  // The promise counts as handled, so that a test failing before it waits on it ends cleanly.
  nextRequest(timeoutMs) {
    const next = new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no request reached the shop in ${timeoutMs} ms`)), timeoutMs);
      timer.unref();
      this.#waiting.push((request) => { clearTimeout(timer); resolve(request); });
    });
    next.catch(() => {});
    return next;
  }

  stop() { return close(this.server); }
}

// Serves the pages it was given over HTTPS.
export class PageServer {
  #pages = new Map();

  serve(pathName, html) { this.#pages.set(pathName, html); }

  async start(certificate) {
    this.server = https.createServer(certificate, (request, response) => {
      const page = this.#pages.get(request.url);
      response.writeHead(page ? 200 : 404, { 'Content-Type': 'text/html; charset=utf-8' });
      response.end(page ?? '');
    });
    this.port = await listen(this.server);
  }

  stop() { return close(this.server); }
}

// An HTTP proxy for a few host names: a tunnel (CONNECT name:port) or a plain request for one of
// them goes to 127.0.0.1:port; anything else is refused.
export class NameProxy {
  #sockets = new Set();

  constructor(names) { this.names = new Set(names); }

  #target(hostAndPort) {
    const [name, port] = hostAndPort.split(':');
    return this.names.has(name) && Number(port) > 0 ? Number(port) : 0;
  }

  async start() {
    this.server = http.createServer((request, response) => {
      let url;
      try { url = new URL(request.url); } catch { url = null; }
      const port = url ? this.#target(`${url.hostname}:${url.port || 80}`) : 0;
      if (!port) {
        response.writeHead(403);
        response.end();
        return;
      }
      const forwarded = http.request({ host: '127.0.0.1', port, method: request.method,
                                       path: url.pathname + url.search, headers: request.headers }, (answer) => {
        response.writeHead(answer.statusCode, answer.headers);
        answer.pipe(response);
      });
      forwarded.on('error', () => response.destroy());
      request.pipe(forwarded);
    });
    this.server.on('connect', (request, client, head) => {
      const port = this.#target(request.url);
      if (!port) {
        client.end('HTTP/1.1 403 Forbidden\r\n\r\n');
        return;
      }
      const upstream = net.connect(port, '127.0.0.1', () => {
        client.write('HTTP/1.1 200 Connection Established\r\n\r\n');
        upstream.write(head);
        upstream.pipe(client);
        client.pipe(upstream);
      });
      for (const socket of [client, upstream]) {
        this.#sockets.add(socket);
        socket.on('close', () => this.#sockets.delete(socket));
        socket.on('error', () => { client.destroy(); upstream.destroy(); });
      }
    });
    this.port = await listen(this.server);
  }

  stop() {
    for (const socket of this.#sockets) socket.destroy();
    return close(this.server);
  }
}
