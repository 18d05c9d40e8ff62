-- The export's lines (schema 2) as a ClickHouse table: each field its type, loaded with
-- INSERT INTO events FORMAT JSONEachRow and no cast. Tried on Debian's ClickHouse 18.16.
CREATE TABLE IF NOT EXISTS events (
    schema UInt8,
    install Nullable(String),
    seq UInt64,
    version Nullable(String),
    pack Nullable(String),
    time DateTime('UTC'),
    ms UInt16,
    name String,
    player Nullable(Int32),
    player_ref Nullable(String),
    question Nullable(Int32),
    correct Nullable(UInt8),
    hints Nullable(Int32),
    seconds Nullable(Float64),
    shown_by Nullable(String),
    how Nullable(String),
    format Nullable(String),
    purpose Nullable(String),
    data Nullable(String),
    other Nullable(String)
) ENGINE = MergeTree() PARTITION BY toYYYYMM(time) ORDER BY (time, seq);
