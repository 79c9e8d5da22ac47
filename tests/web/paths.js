// Where the tests find what they test: the page's build and the native pelmora-gen, from the
// environment or the presets' build folders.
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const webBuild = process.env.PELMORA_WEB_BUILD ?? path.join(root, 'build-web');

export const pelmoraPage = path.join(webBuild, 'pelmora.html');
export const pelmoraModule = path.join(webBuild, 'web', 'pelmora_test_module.js');
export const pelmoraGen = process.env.PELMORA_GEN ?? path.join(root, 'build-dev', 'cli', 'pelmora-gen');
