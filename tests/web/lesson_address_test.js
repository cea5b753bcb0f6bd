// The lesson in the address, without a browser: toolkit/web/js/lesson.js's
// base64url and its rules for what an address may hold, run under node.
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const test = require('node:test');
const vm = require('node:vm');

const source = fs.readFileSync(
  path.join(__dirname, '..', '..', 'toolkit', 'web', 'js', 'lesson.js'), 'utf8');
const context = { Module: {} };
vm.runInNewContext(source, context);
const lesson = context.Module.sky.lesson;

const bytesOf = (text) => Uint8Array.from(Buffer.from(text, 'latin1'));
// The script's arrays come from another realm: compare their bytes.
const assertSameBytes = (actual, expected, message) =>
  assert.ok(actual !== null && Buffer.from(actual).equals(Buffer.from(expected)), message);
const kMaxBytes = 64 * 1024;

test('base64url as RFC 4648 gives it, with the URL alphabet and no padding', () => {
  const cases = [
    ['', ''], ['f', 'Zg'], ['fo', 'Zm8'], ['foo', 'Zm9v'], ['foob', 'Zm9vYg'],
    ['fooba', 'Zm9vYmE'], ['foobar', 'Zm9vYmFy'],
    // The two characters where base64url differs from base64.
    ['\xfb\xff', '-_8'], ['\xff\xff\xfe', '___-'],
    // A stage line in code page 949 (사과;힣;), CR LF.
    ['\xbb\xe7\xb0\xfa;\xc6\x52;\r\n', 'u-ew-jvGUjsNCg'],
  ];
  for (const [bytes, text] of cases) {
    assert.equal(lesson.encode(bytesOf(bytes)), text, JSON.stringify(bytes));
    assertSameBytes(lesson.decode(text), bytesOf(bytes), text);
  }
});

test('every byte value and every tail length goes there and back', () => {
  const all = Uint8Array.from({ length: 256 * 3 + 2 }, (_, i) => (i * 7) & 0xff);
  for (let length = 0; length <= all.length; length += 1 + (length >> 3)) {
    const bytes = all.subarray(0, length);
    assertSameBytes(lesson.decode(lesson.encode(bytes)), bytes, `${length} bytes`);
  }
});

test('text that is no base64url decodes to nothing', () => {
  const cases = [
    ['padding', 'Zg=='], ['one padding character', 'Zm8='],
    ['a length no bytes give', 'Zm9vY'], ['plain base64 +', 'Zm+v'], ['plain base64 /', 'Zm/v'],
    ['a space', 'Zm9 v'], ['a line break', 'Zm9v\nYg'], ['percent-encoded', 'Zm9v%2D'],
    ['a Hangul letter', 'Zm9v가'], ['bits left over', 'Zh'], ['bits left over after two', 'Zm9'],
  ];
  for (const [name, text] of cases) assert.equal(lesson.decode(text), null, name);
});

test('an address holds a lesson up to 64 kB and refuses a broken or larger one', () => {
  const sized = (n) => lesson.encode(new Uint8Array(n).fill(0x41));
  const largest = lesson.fromFragment('#wpx=' + sized(kMaxBytes));
  assert.equal(largest.bytes.length, kMaxBytes);
  const tooBig = lesson.fromFragment('#wpx=' + sized(kMaxBytes + 1)).problem;
  assert.match(tooBig, /너무 커서/);
  // Far too long is refused as too big without being decoded, even when broken.
  assert.equal(lesson.fromFragment('#wpx=' + '!'.repeat(10 * kMaxBytes)).problem, tooBig);

  for (const broken of ['#wpx=', '#wpx=Zg==', '#wpx=Zm9vY', '#wpx=Zm+v']) {
    assert.match(lesson.fromFragment(broken).problem, /망가져/, broken);
  }
  for (const none of ['', '#', '#wpx', '#other=Zg', '#WPX=Zg']) {
    assert.equal(lesson.fromFragment(none), null, none);
  }
  assertSameBytes(lesson.fromFragment('#wpx=Zm9v').bytes, bytesOf('foo'));
});

test('the address is written only for what it can hold again', () => {
  assert.equal(lesson.fragmentOf(bytesOf('foo')), '#wpx=Zm9v');
  assert.equal(lesson.fragmentOf(new Uint8Array(0)), '');
  assert.equal(lesson.fragmentOf(new Uint8Array(kMaxBytes + 1)), '');
  const largest = new Uint8Array(kMaxBytes).fill(0xb0);
  assertSameBytes(lesson.fromFragment(lesson.fragmentOf(largest)).bytes, largest);
});

test('a download is named after the lesson in play, as a stage file', () => {
  const cases = [
    ['/home/web_user/.local/share/skyjump/FF.wpx', 'FF.wpx'], ['/lesson/lesson.wpx', 'lesson.wpx'],
    ['/dropped/수업.WPX', '수업.WPX'], ['/dropped/과일.csv', '과일.wpx'], ['/dropped/noext', 'noext.wpx'],
    ['/dropped/.hidden', '.hidden.wpx'],
  ];
  for (const [file, name] of cases) assert.equal(lesson.downloadName(file), name, file);
});
