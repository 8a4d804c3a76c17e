"""Builds caller-log records as a board writes them: fixed 64-byte texts."""

RECORD_SIZE = 64


def record(text, fill=b" "):
    """One record: the text's bytes, filled to 64 bytes (spaces by default)."""
    data = text.encode("latin-1") if isinstance(text, str) else bytes(text)
    if len(data) > RECORD_SIZE:
        raise ValueError(f"record longer than 64 bytes: {data!r}")
    return data + fill * (RECORD_SIZE - len(data))


def logon(name, time, place, speed, ending=",N"):
    """A logon record holding all four fields, the place ended by ',  '."""
    return record(f"{name} on at {time} from {place},  {speed} BAUD{ending}")


def log(*records):
    """The caller log's bytes: records in file order, oldest first."""
    return b"".join(records)
