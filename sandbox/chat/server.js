'use strict';
// Chat server double: a Pomelo gate and connector over WebSocket on random loopback ports, plus an
// HTTP control port through which tests script it. Prints one JSON line with the three ports.
//   node server.js [--exit-on-stdin-close] [--host 127.0.0.1] [--demo]
// --demo: every logged-in room gets a chat line each second, and now and then a bean gift, a paid gift
// with a combo count and a system notice.
const http = require('http');
const crypto = require('crypto');
const WebSocket = require('ws');
const Protocol = require('pomelo-protocol');

const { Package, Message } = Protocol;
const args = process.argv.slice(2);
const HOST = args.includes('--host') ? args[args.indexOf('--host') + 1] : '127.0.0.1';

function defaults() {
  return {
    gate: { handshake: { code: 200, heartbeat: 0, dict: {} }, silent: false, mute: false },
    connector: { handshake: { code: 200, heartbeat: 0, dict: {} }, silent: false, mute: false },
    // Reply to the gate lookup; host and port default to the connector's own address.
    lookup: {},
    // Reply to the login; without a code the token is checked (1001 when it was not issued).
    login: {},
    pushRoute: 'onChat',
  };
}

let config = defaults();
let conns = [];
let nextConnId = 1;
const tokens = new Map(); // uid -> token
const ports = {};

function hex(buf) { return Buffer.from(buf).toString('hex'); }

function sendPackage(conn, type, body) {
  if (conn.ws.readyState !== WebSocket.OPEN) return false;
  const bytes = body === undefined || body === null ? null
    : (Buffer.isBuffer(body) ? body : Buffer.from(typeof body === 'string' ? body : JSON.stringify(body)));
  conn.ws.send(Package.encode(type, bytes), { binary: true });
  return true;
}

function sendMessage(conn, id, type, route, body) {
  const dict = config[conn.role].handshake.dict || {};
  const compress = type !== Message.TYPE_RESPONSE && Object.prototype.hasOwnProperty.call(dict, route);
  const msg = Message.encode(id, type, compress ? 1 : 0, compress ? dict[route] : route,
    Buffer.from(typeof body === 'string' ? body : JSON.stringify(body)));
  return sendPackage(conn, Package.TYPE_DATA, msg);
}

function roleOf(conn) { return config[conn.role]; }

function handleRequest(conn, msg) {
  const inverse = {};
  const dict = roleOf(conn).handshake.dict || {};
  for (const k of Object.keys(dict)) inverse[dict[k]] = k;
  const route = msg.compressRoute ? inverse[msg.route] : msg.route;
  let body = null;
  try { body = JSON.parse(Protocol.strdecode(msg.body)); } catch (e) { body = { notJson: hex(msg.body) }; }
  conn.requests.push({ id: msg.id, type: msg.type, route, compressRoute: !!msg.compressRoute, body });
  if (roleOf(conn).mute || msg.type !== Message.TYPE_REQUEST) return;
  let reply;
  if (route === 'gate.gateHandler.lookupConnector') {
    reply = Object.assign({ code: 0, host: HOST, port: ports.connector }, config.lookup);
    for (const k of Object.keys(reply)) if (reply[k] === null) delete reply[k];
  } else if (route === 'connector.connectorHandler.login') {
    if (config.login.code !== undefined) {
      reply = { code: config.login.code };
    } else {
      const expected = tokens.get(String(body && body.userId));
      reply = { code: expected && body.token === expected ? 0 : 1001 };
    }
    if (reply.code === 0) {
      conn.loggedIn = true;
      conn.cid = String(body.channelId);
      conn.uid = String(body.userId);
    }
  } else {
    reply = { code: 500 };
  }
  sendMessage(conn, msg.id, Message.TYPE_RESPONSE, null, reply);
}

function onPackage(conn, data) {
  const buf = Buffer.from(data);
  conn.frames.push(hex(buf));
  if (conn.frames.length > 200) conn.frames.shift();
  if (buf.length < 4) return;
  const pkg = Package.decode(buf);
  const p = Array.isArray(pkg) ? pkg[0] : pkg;
  const role = roleOf(conn);
  switch (p.type) {
    case Package.TYPE_HANDSHAKE: {
      try { conn.handshake = JSON.parse(Protocol.strdecode(p.body)); } catch (e) { conn.handshake = { notJson: true }; }
      const hs = role.handshake;
      // rawText: the reply body byte for byte (hostile or malformed replies).
      const reply = hs.rawText !== undefined ? hs.rawText
        : hs.raw !== undefined ? hs.raw : { code: hs.code, sys: { heartbeat: hs.heartbeat, dict: hs.dict } };
      if (hs.raw === undefined && hs.heartbeat === null) delete reply.sys.heartbeat;
      if (!role.mute) sendPackage(conn, Package.TYPE_HANDSHAKE, reply);
      break;
    }
    case Package.TYPE_HANDSHAKE_ACK:
      conn.acked = true;
      if (role.handshake.heartbeat > 0 && !role.silent) sendPackage(conn, Package.TYPE_HEARTBEAT);
      break;
    case Package.TYPE_HEARTBEAT:
      conn.heartbeats.push(Date.now());
      if (!role.silent) sendPackage(conn, Package.TYPE_HEARTBEAT);
      break;
    case Package.TYPE_DATA:
      if (p.body) handleRequest(conn, Message.decode(p.body));
      break;
    default:
      break;
  }
}

function startWs(role) {
  return new Promise((resolve) => {
    const wss = new WebSocket.Server({ host: HOST, port: 0 });
    wss.on('connection', (ws) => {
      const conn = { id: nextConnId++, role, ws, handshake: null, acked: false, heartbeats: [], requests: [],
        frames: [], loggedIn: false, cid: null, uid: null, closed: false, closeCode: null };
      conns.push(conn);
      ws.on('message', (data) => onPackage(conn, data));
      ws.on('close', (code) => { conn.closed = true; conn.closeCode = code; });
      ws.on('error', () => {});
    });
    wss.on('listening', () => resolve(wss.address().port));
  });
}

function pick(filter) {
  return conns.filter((c) => !c.closed && c.ws.readyState === WebSocket.OPEN &&
    (!filter.role || c.role === filter.role) &&
    (filter.cid === undefined || filter.cid === null || c.cid === String(filter.cid)) &&
    (!filter.loggedIn || c.loggedIn));
}

function summary(c) {
  return { id: c.id, role: c.role, open: !c.closed, handshake: c.handshake, acked: c.acked,
    heartbeats: c.heartbeats.length, requests: c.requests, frames: c.frames, loggedIn: c.loggedIn,
    cid: c.cid, uid: c.uid, closeCode: c.closeCode };
}

function pushTo(targets, body, route) {
  let n = 0;
  for (const c of targets) if (sendMessage(c, 0, Message.TYPE_PUSH, route || config.pushRoute, body)) n++;
  return n;
}

const control = {
  'GET /state': () => ({ conns: conns.map(summary), tokens: Object.fromEntries(tokens) }),
  'POST /reset': () => {
    for (const c of conns) if (!c.closed) c.ws.terminate();
    conns = [];
    config = defaults();
    tokens.clear();
    return { ok: true };
  },
  'POST /config': (b) => {
    for (const role of ['gate', 'connector']) {
      if (b.role && b.role !== role) continue;
      if (b.handshake) Object.assign(config[role].handshake, b.handshake);
      if (b.silent !== undefined) config[role].silent = !!b.silent;
      if (b.mute !== undefined) config[role].mute = !!b.mute;
    }
    if (b.lookup) config.lookup = b.lookup;
    if (b.login) config.login = b.login;
    if (b.pushRoute) config.pushRoute = b.pushRoute;
    return { ok: true };
  },
  // Issues (or returns) the chat token of a uid; the sandbox API's /user/getToken calls this.
  'POST /token': (b) => {
    const uid = String(b.uid === undefined ? '0' : b.uid);
    if (!tokens.has(uid)) tokens.set(uid, crypto.randomBytes(12).toString('hex'));
    return { host: HOST, port: ports.gate, token: tokens.get(uid), uid };
  },
  'POST /push': (b) => ({ sent: pushTo(pick({ role: 'connector', cid: b.cid, loggedIn: true }), b.body, b.route) }),
  // A line the service accepted: pushed into its room as a chat line.
  'POST /send': (b) => ({
    sent: pushTo(pick({ role: 'connector', cid: b.cid, loggedIn: true }), { msg_type: 'msg', msg_content: b.msg_content || b }),
  }),
  'POST /flood': (b) => {
    const targets = pick({ role: 'connector', cid: b.cid, loggedIn: true });
    const encoded = Buffer.from(JSON.stringify(b.body));
    let n = 0;
    for (const c of targets) {
      const dict = config.connector.handshake.dict || {};
      const route = config.pushRoute;
      const compress = Object.prototype.hasOwnProperty.call(dict, route);
      const pkg = Package.encode(Package.TYPE_DATA,
        Message.encode(0, Message.TYPE_PUSH, compress ? 1 : 0, compress ? dict[route] : route, encoded));
      // Written in corked batches: one socket write per batch, so the peer is not what limits a flood.
      const batch = 256;
      for (let i = 0; i < (b.count || 0); i += batch) {
        c.ws._socket.cork();
        for (let k = i; k < Math.min(i + batch, b.count); k++) { c.ws.send(pkg, { binary: true }); n++; }
        c.ws._socket.uncork();
      }
    }
    return { sent: n };
  },
  'POST /kick': (b) => {
    let n = 0;
    for (const c of pick({ role: b.role || 'connector', cid: b.cid })) {
      if (sendPackage(c, Package.TYPE_KICK, b.body === undefined ? { reason: 'kick' } : b.body)) n++;
      if (b.close) c.ws.close(b.code || 1000);
    }
    return { kicked: n };
  },
  'POST /close': (b) => {
    let n = 0;
    for (const c of pick({ role: b.role, cid: b.cid })) {
      if (b.terminate) c.ws.terminate(); else c.ws.close(b.code || 1000, b.reason || '');
      n++;
    }
    return { closed: n };
  },
  'POST /heartbeat': (b) => {
    let n = 0;
    for (const c of pick({ role: b.role || 'connector' })) if (sendPackage(c, Package.TYPE_HEARTBEAT)) n++;
    return { sent: n };
  },
  // Raw bytes as one frame, for malformed input.
  'POST /raw': (b) => {
    let n = 0;
    for (const c of pick({ role: b.role || 'connector' })) { c.ws.send(Buffer.from(b.hex, 'hex'), { binary: true }); n++; }
    return { sent: n };
  },
};

function startControl() {
  return new Promise((resolve) => {
    const server = http.createServer((req, res) => {
      let data = '';
      req.on('data', (d) => { data += d; });
      req.on('end', () => {
        const handler = control[`${req.method} ${req.url.split('?')[0]}`];
        let status = 200;
        let out;
        if (!handler) {
          status = 404;
          out = { error: 'no such control' };
        } else {
          try {
            out = handler(data ? JSON.parse(data) : {});
          } catch (e) {
            status = 400;
            out = { error: String(e && e.message) };
          }
        }
        res.writeHead(status, { 'Content-Type': 'application/json' });
        res.end(JSON.stringify(out));
      });
    });
    server.keepAliveTimeout = 60000;
    server.listen(0, HOST, () => resolve(server.address().port));
  });
}

function startDemo() {
  const names = ['小明', '阿狸', '路人甲', '老司机'];
  const lines = ['主播好厉害', '666666', '这波操作可以', '[f:1]前排围观', '今晚上分!'];
  let tick = 0;
  setInterval(() => {
    tick++;
    const rooms = new Set(pick({ role: 'connector', loggedIn: true }).map((c) => c.cid));
    for (const cid of rooms) {
      const targets = pick({ role: 'connector', cid, loggedIn: true });
      const who = names[tick % names.length];
      const uid = String(20100 + (tick % names.length));
      pushTo(targets, { msg_type: 'msg', msg_content: { uid, username: who, content: lines[tick % lines.length], level: 3 } });
      if (tick % 5 === 0) pushTo(targets, { msg_type: 'beans', msg_content: { uid, username: who, amount: '10', level: 3 } });
      if (tick % 7 === 0) {
        pushTo(targets, { msg_type: 'gift', msg_content: { uid, username: who, gift: '2', gift_name: '跑车',
          gift_url: '/uploads/gift/2.png', head_img: '/uploads/avatar/' + uid + '.png',
          send_gift_bef_num: String(tick % 3), send_gift_now_num: String((tick % 3) + 3), level: 3 } });
      }
      if (tick % 11 === 0) {
        const notice = { msg_type: 'add', content: { level: String(4 + (tick % 5)) } };
        pushTo(targets, { msg_type: 'push', msg_content: { nickname: who, content: JSON.stringify(notice) } });
      }
    }
  }, 1000).unref();
}

(async () => {
  ports.gate = await startWs('gate');
  ports.connector = await startWs('connector');
  ports.control = await startControl();
  process.stdout.write(JSON.stringify(ports) + '\n');
  if (args.includes('--demo')) startDemo();
  if (args.includes('--exit-on-stdin-close')) {
    process.stdin.on('end', () => process.exit(0));
    process.stdin.on('error', () => process.exit(0));
    process.stdin.resume();
  }
})();
