// The DuckDB peer of the export, through DuckDB's own node package (@duckdb/node-api, installed
// by duckdb_peer.py into the build folder, never into the tree).
//
//   node duckdb_peer.mjs MODULES load DB CSV_FOLDER          the tables from sqlite_peer's CSVs
//   node duckdb_peer.mjs MODULES export DB THREADS SQL_FILE  the six files into the current folder
//
// MODULES is the folder whose node_modules holds the package. `export` prints one JSON line with
// the seconds from opening the database to the last file closed (the node start and the package's
// load are outside it, as the sqlite3 shell's start is small); `load` is not timed.
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

const [modules, mode, db, ...rest] = process.argv.slice(2);
const require = createRequire(join(modules, 'package.json'));
const { DuckDBInstance } = require('@duckdb/node-api');

// The columns of sqlite_peer.py's tables, in the order its CSV files carry them.
const TABLES = {
  docs: { idx: 'INTEGER', family: 'INTEGER', number: 'VARCHAR', number2: 'VARCHAR',
          date: 'VARCHAR', customer: 'INTEGER', customer2: 'INTEGER', name: 'VARCHAR',
          address: 'VARCHAR', nip: 'VARCHAR', seller: 'VARCHAR', value_mode: 'INTEGER' },
  lines: { doc: 'INTEGER', lineno: 'INTEGER', product: 'INTEGER', warehouse: 'INTEGER',
           quantity: 'BIGINT', unit: 'VARCHAR', value1: 'DOUBLE', value2: 'DOUBLE',
           excluded: 'INTEGER', category: 'INTEGER', grp: 'INTEGER', no_merge: 'INTEGER',
           pairing: 'INTEGER' },
  customers: { number: 'INTEGER', name: 'VARCHAR', address: 'VARCHAR', nip: 'VARCHAR' },
  products: { number: 'INTEGER', warehouse: 'INTEGER', name: 'VARCHAR', ean: 'VARCHAR',
              unit: 'VARCHAR', stock: 'BIGINT' },
  company: { nip: 'VARCHAR' },
  excluded_categories: { category: 'INTEGER' },
};

function sqlText(text) {
  return "'" + String(text).replaceAll("'", "''") + "'";
}

async function load(folder) {
  const instance = await DuckDBInstance.create(db);
  const connection = await instance.connect();
  for (const [name, columns] of Object.entries(TABLES)) {
    const columnList = Object.entries(columns).map(([c, t]) => `${sqlText(c)}: ${sqlText(t)}`);
    // An empty text is an empty text, as the sqlite3 shell's .import reads it, not a NULL.
    await connection.run(
      `CREATE OR REPLACE TABLE ${name} AS SELECT * FROM read_csv(` +
      `${sqlText(join(folder, name + '.csv'))}, header = false, quote = '"', escape = '"', ` +
      `nullstr = '<none>', columns = {${columnList.join(', ')}})`);
  }
  await connection.run('CHECKPOINT');
  connection.closeSync();
  instance.closeSync();
}

async function exportFiles(threads, sqlFile) {
  const sql = readFileSync(sqlFile, 'utf8');
  const start = process.hrtime.bigint();
  const instance = await DuckDBInstance.create(db, { threads: String(threads),
                                                     access_mode: 'READ_ONLY' });
  const connection = await instance.connect();
  await connection.run(sql);
  connection.closeSync();
  instance.closeSync();
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  console.log(JSON.stringify({ seconds, threads: Number(threads) }));
}

if (mode === 'load') {
  await load(rest[0]);
} else if (mode === 'export') {
  await exportFiles(rest[0], rest[1]);
} else {
  console.error('usage: duckdb_peer.mjs MODULES load DB CSV_FOLDER | export DB THREADS SQL_FILE');
  process.exit(2);
}
