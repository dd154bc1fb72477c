// Keeps the imports library non-empty until its first class lands.
