// Runs SQL statements in one in-memory DuckDB database through DuckDB's node API and prints, as
// one JSON document, each statement's column names, column types and rows (numbers that JSON
// cannot hold exactly, decimals and dates as text).
//   node duckdb_query.cjs NODE_MODULES_FOLDER STATEMENTS.json
const path = require('path');
const fs = require('fs');

const [modules, statementsFile] = process.argv.slice(2);
const { DuckDBInstance } = require(path.join(modules, '@duckdb', 'node-api'));

(async () => {
  const instance = await DuckDBInstance.create(':memory:');
  const connection = await instance.connect();
  const results = [];
  for (const sql of JSON.parse(fs.readFileSync(statementsFile, 'utf8'))) {
    const reader = await connection.runAndReadAll(sql);
    results.push({
      names: reader.columnNames(),
      types: reader.columnTypes().map((t) => t.toString()),
      rows: reader.getRowsJson(),
    });
  }
  const version = await connection.runAndReadAll('SELECT version()');
  process.stdout.write(JSON.stringify({ version: version.getRowsJson()[0][0], results }));
})().catch((error) => {
  process.stderr.write(String(error && error.stack || error) + '\n');
  process.exit(1);
});
