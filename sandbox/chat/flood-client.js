'use strict';
// Baseline for the chat benchmark: a Node client on pomelo-protocol that logs in at the peer's
// connector, asks the peer for a flood of N "msg" pushes and decodes each of them.
//   node flood-client.js <controlPort> <count> <rounds>
// Prints one JSON line per round: {"lines": N, "seconds": s}.
const http = require('http');
const WebSocket = require('ws');
const Protocol = require('pomelo-protocol');

const { Package, Message } = Protocol;
const [controlPort, count, rounds] = process.argv.slice(2).map(Number);

function control(path, body) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port: controlPort, path, method: 'POST' }, (res) => {
      let data = '';
      res.on('data', (d) => { data += d; });
      res.on('end', () => resolve(JSON.parse(data)));
    });
    req.on('error', reject);
    req.end(JSON.stringify(body || {}));
  });
}

const line = { msg_type: 'msg', msg_content: { content: 'flood line [f:3]', uid: '42', username: 'amy', level: 7,
  fan_lv: '3', fan_name: '铁粉', is_vip: 1, is_zb: 0, is_fg: 0, medal: 0, head_img: 'http://127.0.0.1/a.png' } };

(async () => {
  const { port, token } = await control('/token', { uid: 'node-bench' });
  const addr = await new Promise((resolve) => {
    // The gate answers with the connector's address.
    const gate = new WebSocket(`ws://127.0.0.1:${port}/`);
    gate.binaryType = 'nodebuffer';
    gate.on('open', () => gate.send(Package.encode(Package.TYPE_HANDSHAKE, Buffer.from('{"sys":{},"user":{}}'))));
    gate.on('message', (data) => {
      const p = Package.decode(data);
      if (p.type === Package.TYPE_HANDSHAKE) {
        gate.send(Package.encode(Package.TYPE_HANDSHAKE_ACK));
        const body = Buffer.from(JSON.stringify({ channelId: 'bench', userId: 'node-bench' }));
        gate.send(Package.encode(Package.TYPE_DATA,
          Message.encode(1, Message.TYPE_REQUEST, 0, 'gate.gateHandler.lookupConnector', body)));
      } else if (p.type === Package.TYPE_DATA) {
        const m = Message.decode(p.body);
        gate.close();
        resolve(JSON.parse(m.body.toString()));
      }
    });
  });
  const ws = new WebSocket(`ws://${addr.host}:${addr.port}/`);
  ws.binaryType = 'nodebuffer';
  let seen = 0;
  let target = 0;
  let done = null;
  ws.on('open', () => ws.send(Package.encode(Package.TYPE_HANDSHAKE, Buffer.from('{"sys":{},"user":{}}'))));
  const loggedIn = new Promise((resolve) => {
    ws.on('message', (data) => {
      const p = Package.decode(data);
      if (p.type === Package.TYPE_HANDSHAKE) {
        ws.send(Package.encode(Package.TYPE_HANDSHAKE_ACK));
        const body = Buffer.from(JSON.stringify({ channelId: 'bench', userId: 'node-bench', token }));
        ws.send(Package.encode(Package.TYPE_DATA,
          Message.encode(2, Message.TYPE_REQUEST, 0, 'connector.connectorHandler.login', body)));
      } else if (p.type === Package.TYPE_DATA) {
        const m = Message.decode(p.body);
        if (m.id) { resolve(); return; }
        const push = JSON.parse(Protocol.strdecode(m.body));
        if (push.msg_type === 'msg' && push.msg_content) seen++;
        if (seen === target && done) done();
      }
    });
  });
  await loggedIn;
  for (let r = 0; r < rounds; r++) {
    seen = 0;
    target = count;
    const finished = new Promise((resolve) => { done = resolve; });
    const start = process.hrtime.bigint();
    await control('/flood', { cid: 'bench', count, body: line });
    await finished;
    const seconds = Number(process.hrtime.bigint() - start) / 1e9;
    process.stdout.write(JSON.stringify({ lines: count, seconds }) + '\n');
  }
  ws.close();
  process.exit(0);
})();
