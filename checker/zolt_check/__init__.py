"""zolt-check: reads an export folder of ExportZOLT as the producer receives it and reports every
fault, one a line. See docs/export-format.md for the files it checks."""
