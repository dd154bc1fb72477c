// Keeps the core/di library non-empty until its first class lands.
